// Faces over FreeType and the system font index over fontconfig: the search
// order, the index's rules, files that are not regular, fontconfig's load on
// its own thread, glyph sizes kept from FreeType, bitmap rows and the
// rendering modes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <thread>

#include "Runtime/Settings/TimeManager.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/TextRendering/FontFreeType.h"
#include "Runtime/TextRendering/Tests/FontTestSupport.h"
#include "Testing/ChildProcess.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

#include FT_BITMAP_H

using namespace FontTests;
using namespace TextRenderingPrivate;

namespace
{
class FontFacesTest : public ::testing::Test
{
protected:
    void SetUp() override { SetUpFontTests(); }
    FontDeviceScope scope;
};

// A character of Liberation Sans that no DejaVu face of the fixtures has.
const unsigned kOnlyInLiberation = 0x02EA;

std::string FamilyOf(FT_Face face)
{
    return face != nullptr && face->family_name != nullptr ? face->family_name : "";
}

const OSFont* Indexed(const std::string& family, unsigned style)
{
    if (gOSFontMap == nullptr)
        ReadFontFiles();
    auto it = gOSFontMap->find(FontRef(family, style));
    return it != gOSFontMap->end() ? &it->second : nullptr;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Opens a FIFO for writing (and closes it again) every few milliseconds from
// `after` seconds on, until destroyed: whoever waits to read it gets an empty
// file. Fed tells whether anyone was waiting.
class FifoFeeder
{
public:
    FifoFeeder(const std::string& path, double after) : m_Path(path), m_After(after), m_Thread([this] { Run(); }) {}
    ~FifoFeeder() { Stop(); }
    // The reader's open returns as soon as ours succeeds, possibly before this
    // thread records it: stop the thread before asking whether it fed.
    void Stop()
    {
        m_Stop = true;
        if (m_Thread.joinable())
            m_Thread.join();
    }
    bool Fed() const { return m_Fed.load(); }

private:
    void Run()
    {
        const auto start = std::chrono::steady_clock::now();
        while (!m_Stop.load())
        {
            if (SecondsSince(start) >= m_After)
            {
                // Without a reader the open fails at once.
                const int descriptor = open(m_Path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (descriptor >= 0)
                {
                    m_Fed = true;
                    close(descriptor);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    const std::string m_Path;
    const double m_After;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Fed{false};
    std::thread m_Thread;
};
} // namespace

TEST_F(FontFacesTest, NameWithBoldFindsTheFamilyAtStyleOne)
{
    Font* font = NewDynamicFont({"DejaVu Sans Bold"}, 16);
    FT_Face face = font->GetDynamicFontData().GetFaceForCharacter(font->m_FontNames, font->m_FallbackFonts, 0, 'A');
    ASSERT_NE(nullptr, face);
    EXPECT_EQ("DejaVu Sans", FamilyOf(face));
    EXPECT_NE(0, face->style_flags & FT_STYLE_FLAG_BOLD);
    EXPECT_EQ(face, font->GetDynamicFontData().m_Faces[FontRef("DejaVu Sans", 1)]);
    DestroyFont(font);
}

TEST_F(FontFacesTest, MissingCharactersComeFromFallbackFontsFamiliesThenTheBuiltinFont)
{
    // A fallback font asset's face under the asked key comes first.
    Font* fallback = NewEmbeddedFont(std::string(kDejaVuFolder) + "/DejaVuSerif-Bold.ttf", 16);
    Font* font = NewDynamicFont({"DejaVu Serif"}, 16);
    font->GetDynamicFontData().Clear();
    font->m_FallbackFonts.push_back(PPtr<Font>(fallback));
    FT_Face face = font->GetDynamicFontData().GetFaceForCharacter(font->m_FontNames, font->m_FallbackFonts, 0, 'A');
    EXPECT_EQ(fallback->GetDynamicFontData().m_Faces[FontRef("DejaVu Serif", 0)], face);
    DestroyFont(font);
    DestroyFont(fallback);

    // An unknown family: the fallback families, resolved through fontconfig.
    Font* unknown = NewDynamicFont({"No Such Family"}, 16);
    face = unknown->GetDynamicFontData().GetFaceForCharacter(unknown->m_FontNames, unknown->m_FallbackFonts, 0, 'A');
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(0u, FamilyOf(face).find("DejaVu"));
    EXPECT_EQ(nullptr,
              unknown->GetDynamicFontData().GetFaceForCharacter(unknown->m_FontNames, unknown->m_FallbackFonts, 0, kOnlyInLiberation));

    // No test face has the character: the built-in "Arial.ttf" draws it.
    InitPathNamePersistentManager();
    GetBuiltinResourceManager().InitializeResources();
    const int builtinID = GetBuiltinResourceManager().GetResourceInstanceID(CLASS_Font, "Arial.ttf");
    ASSERT_NE(0, builtinID);
    Font* builtin = static_cast<Font*>(Object::Produce(CLASS_Font, builtinID, kMemBaseObject, kCreateRegistered));
    builtin->Reset();
    const std::string bytes = ReadBytes(kLiberationSans);
    builtin->m_FontData.assign(bytes.begin(), bytes.end());
    builtin->m_ConvertCase = Font::kDynamicFont;
    builtin->m_FontNames = {"Arial"};
    builtin->m_FontSize = 16;
    builtin->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ("Liberation Sans", builtin->m_FontNames[0]);

    const UInt16 text[] = {static_cast<UInt16>(kOnlyInLiberation)};
    ASSERT_TRUE(unknown->CacheFontForText(text, 1));
    EXPECT_GT(unknown->GetCharacterWidth(kOnlyInLiberation), 0.0f);
    unsigned width = 0, height = 0, pitch = 0;
    Rectf vert;
    float advance = 0;
    EXPECT_NE(nullptr, unknown->GetCharacterBitmap(width, height, pitch, vert, advance, kOnlyInLiberation, 16, 0));
    DestroySingleObject(builtin);
    GetBuiltinResourceManager().DestroyAllResources();
    CleanupPersistentManager();
    DestroyFont(unknown);
}

TEST_F(FontFacesTest, CollectionsAreIndexedPerFaceAndExtensionsInAnyCase)
{
    const std::string generated = GeneratedFontFolder();
    HomeFontsScope home({{generated + "/pair.ttc", "PAIR.TTC"}, {generated + "/pair.ttc", "pair.ttc.bak"}});
    std::vector<std::string> names;
    Font::GetOSFontNames(names);
    EXPECT_EQ(1, std::count(names.begin(), names.end(), "Orvik Pair"));
    EXPECT_EQ(1, std::count(names.begin(), names.end(), "Orvik Pair Bold"));
    EXPECT_EQ(1, std::count(names.begin(), names.end(), "DejaVu Sans Italic"));
    const OSFont* regular = Indexed("Orvik Pair", 0);
    const OSFont* bold = Indexed("Orvik Pair", 1);
    ASSERT_TRUE(regular != nullptr && bold != nullptr);
    EXPECT_EQ(home.home + "/Library/Fonts/PAIR.TTC", regular->path);
    EXPECT_EQ(0, regular->index);
    EXPECT_EQ(regular->path, bold->path);
    EXPECT_EQ(1, bold->index);

    Font* font = NewDynamicFont({"Orvik Pair"}, 16);
    FT_Face face = font->GetDynamicFontData().GetFaceForCharacter(font->m_FontNames, font->m_FallbackFonts, 1, 'A');
    ASSERT_NE(nullptr, face);
    EXPECT_NE(0, face->style_flags & FT_STYLE_FLAG_BOLD);
    DestroyFont(font);
}

// DejaVu's regular face is called "Book": a later copy under that name does
// not replace the first file, a later one called "Regular" does.
TEST_F(FontFacesTest, SameKeyKeepsTheFirstFileUnlessTheLaterOneHasTheUsualStyleName)
{
    const std::string first = FixtureFontFolder() + "/DejaVuSans.ttf";
    {
        HomeFontsScope home({{std::string(kDejaVuFolder) + "/DejaVuSans.ttf", "book-copy.ttf"}});
        ASSERT_NE(nullptr, Indexed("DejaVu Sans", 0));
        EXPECT_EQ(first, Indexed("DejaVu Sans", 0)->path);
    }
    {
        HomeFontsScope home({{GeneratedFontFolder() + "/regular.ttf", "regular.ttf"}});
        ASSERT_NE(nullptr, Indexed("DejaVu Sans", 0));
        EXPECT_EQ(home.home + "/Library/Fonts/regular.ttf", Indexed("DejaVu Sans", 0)->path);
    }
}

// A FIFO, a folder and a device of a font's name beside a font in the fonts
// of HOME: the index lists the font alone and the face loading refuses the
// others without waiting, as it does for an indexed font that became a FIFO
// since. Whatever waits on a FIFO is let go after ten seconds (and fails).
TEST_F(FontFacesTest, FilesThatAreNotRegularAreNeitherIndexedNorOpened)
{
    HomeFontsScope home({{GeneratedFontFolder() + "/regular.ttf", "regular.ttf"}});
    const std::string fonts = home.home + "/Library/Fonts";
    ASSERT_EQ(0, mkfifo((fonts + "/stall.ttf").c_str(), 0600));
    ASSERT_EQ(0, mkdir((fonts + "/folder.otf").c_str(), 0700));
    ASSERT_EQ(0, symlink("/dev/zero", (fonts + "/device.ttc").c_str()));
    FifoFeeder feeder(fonts + "/stall.ttf", 10.0);

    std::vector<std::string> paths;
    GetFontPaths(paths);
    std::vector<std::string> fromHome;
    for (const std::string& path : paths)
        if (path.rfind(fonts + "/", 0) == 0)
            fromHome.push_back(path);
    EXPECT_EQ(fromHome, std::vector<std::string>{fonts + "/regular.ttf"});
    ASSERT_NE(nullptr, Indexed("DejaVu Sans", 0));
    EXPECT_EQ(fonts + "/regular.ttf", Indexed("DejaVu Sans", 0)->path);
    for (const char* name : {"stall.ttf", "folder.otf", "device.ttc"})
    {
        std::lock_guard<std::recursive_mutex> lock(GetFreeTypeLock());
        FT_Face face = nullptr;
        EXPECT_NE(0, OpenFontFileFace(GetFreeTypeLibrary(), fonts + "/" + name, 0, &face)) << name;
        EXPECT_EQ(nullptr, face) << name;
    }

    ASSERT_EQ(0, unlink((fonts + "/regular.ttf").c_str()));
    ASSERT_EQ(0, mkfifo((fonts + "/regular.ttf").c_str(), 0600));
    FifoFeeder swappedFeeder(fonts + "/regular.ttf", 10.0);
    Font* font = NewDynamicFont({"DejaVu Sans"}, 16);
    EXPECT_EQ(nullptr, font->GetDynamicFontData().GetFaceForFontRef(FontRef("DejaVu Sans", 0), font->m_FallbackFonts));
    DestroyFont(font);
    EXPECT_FALSE(feeder.Fed());
    EXPECT_FALSE(swappedFeeder.Fed());
}

// A face keeps one descriptor of its file until it is done; a file that is no
// font, or lacks the face, keeps none.
TEST_F(FontFacesTest, AFontFileStaysOpenAsLongAsItsFaceOnly)
{
    const std::string text = MakeTempFolder(GetTestHome(), "not-a-font") + "/text.ttf";
    ASSERT_TRUE(WriteFileContent(text, "not a font"));
    const std::string font = FixtureFontFolder() + "/DejaVuSans.ttf";
    struct Case
    {
        std::string path;
        FT_Long index;
        bool opens;
    };
    std::lock_guard<std::recursive_mutex> lock(GetFreeTypeLock());
    const int before = CountOpenDescriptors();
    for (const Case& c : {Case{font, 0, true}, Case{text, 0, false}, Case{font, 7, false}})
    {
        SCOPED_TRACE(c.path + " face " + std::to_string(c.index));
        FT_Face face = nullptr;
        EXPECT_EQ(c.opens, OpenFontFileFace(GetFreeTypeLibrary(), c.path, c.index, &face) == 0);
        if (face != nullptr)
        {
            EXPECT_EQ("DejaVu Sans", FamilyOf(face));
            EXPECT_EQ(before + 1, CountOpenDescriptors());
            FT_Done_Face(face);
        }
        EXPECT_EQ(before, CountOpenDescriptors());
    }
}

// fontconfig's scan opens every file of the folders its configuration names
// and waits on a FIFO among them for a writer: the load is waited for only
// as long as asked, not at all once a quit is asked for, and ends once fed.
TEST(FontConfigLoad, AScanStalledOnAFifoIsWaitedForOnlyAsLongAsAsked)
{
    const std::string base = MakeTempFolder(GetTestHome(), "fontconfig-fifo");
    const std::string folder = base + "/fonts";
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    ASSERT_EQ(0, mkdir((base + "/cache").c_str(), 0700));
    ASSERT_EQ(0, mkfifo((folder + "/stall.ttf").c_str(), 0600));
    const std::string config = base + "/fonts.conf";
    ASSERT_TRUE(WriteFileContent(config, "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" + folder + "</dir>\n  <cachedir>" + base +
                                             "/cache</cachedir>\n</fontconfig>\n"));
    FontConfigLoad load(config);

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(nullptr, load.Wait(0.3));
    EXPECT_GE(SecondsSince(start), 0.3);
    EXPECT_LT(SecondsSince(start), 5.0);

    TimeManager::WakeFromFrameWait();
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(nullptr, load.Wait(60.0));
    EXPECT_LT(SecondsSince(start), 5.0);
    EXPECT_TRUE(TimeManager::TakeFrameWaitWakeUp());

    FifoFeeder feeder(folder + "/stall.ttf", 0.0);
    EXPECT_NE(nullptr, load.Wait(60.0));
    feeder.Stop();
    EXPECT_TRUE(feeder.Fed());
}

TEST_F(FontFacesTest, SizesNoTextureCanHoldNeverReachFreeType)
{
    const struct
    {
        int fontSize, size;
    } cases[] = {{0, 0}, {16, -5}, {16, 4097}, {16, INT_MAX}, {INT_MAX, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fontSize << " " << c.size);
        Font* font = NewDynamicFont({"DejaVu Sans"}, c.fontSize);
        LogCapture log;
        ASSERT_TRUE(CacheText(*font, "AB", c.size));
        EXPECT_EQ(1u, log.Errors().size());
        ASSERT_EQ(2u, font->m_CharacterRects.size());
        for (const Font::CharacterInfo& info : font->m_CharacterRects)
        {
            EXPECT_EQ(0.0f, info.width);
            EXPECT_EQ(0.0f, info.uv.width);
        }
        DestroyFont(font);
    }
}

// Rows that run bottom up (negative pitch) are copied top down, never read
// outside the buffer; two grey levels become 0 and 255.
TEST_F(FontFacesTest, BottomUpBitmapsAreCopiedTopDown)
{
    FT_Library library = GetFreeTypeLibrary();
    FT_Face face = nullptr;
    ASSERT_EQ(0, FT_New_Face(library, (FixtureFontFolder() + "/DejaVuSans.ttf").c_str(), 0, &face));
    FT_Set_Char_Size(face, 0, 20 * 64, 72, 72);
    ASSERT_EQ(0, FT_Load_Char(face, 'F', FT_LOAD_TARGET_MONO | FT_LOAD_RENDER));
    FT_Bitmap down;
    FT_Bitmap_New(&down);
    ASSERT_EQ(0, FT_Bitmap_Convert(library, &face->glyph->bitmap, &down, 4));
    ASSERT_GT(down.pitch, 0);
    // The same rows stored bottom up, as FreeType describes them with a
    // negative pitch (the buffer starts at the bottom row).
    const size_t pitch = static_cast<size_t>(down.pitch);
    std::vector<unsigned char> upRows(pitch * down.rows);
    for (unsigned r = 0; r < down.rows; ++r)
        std::copy(down.buffer + r * pitch, down.buffer + (r + 1) * pitch, upRows.begin() + (down.rows - 1 - r) * pitch);
    std::vector<unsigned char> fromDown, fromUp;
    CopyGlyphBitmap(down.buffer, down.width, down.rows, down.pitch, down.num_grays, fromDown);
    CopyGlyphBitmap(upRows.data(), down.width, down.rows, -down.pitch, down.num_grays, fromUp);
    EXPECT_EQ(fromDown, fromUp);
    // 'F': its top row is covered at the left, its bottom row only at the stem.
    const unsigned w = down.width, h = down.rows;
    ASSERT_GT(w * h, 0u);
    EXPECT_EQ(255, fromDown[0]);
    EXPECT_EQ(255, fromDown[w - 1]);
    EXPECT_EQ(0, fromDown[(h - 1) * w + w - 1]);
    for (unsigned char value : fromDown)
        EXPECT_TRUE(value == 0 || value == 255);
    FT_Bitmap_Done(library, &down);
    FT_Done_Face(face);
}

// Rows of width bytes, top down, whatever the source's pitch; bytes a short
// source row lacks are 0, also in a buffer that held a larger glyph before.
TEST(CopyGlyphBitmap, RowsTopDownForEveryPitchInAReusedBuffer)
{
    // Three rows of a 3-wide glyph (row r, column c holds 10 r + c + 1),
    // padded to a pitch of 5 with 0xEE.
    const unsigned char padded[15] = {1, 2, 3, 0xEE, 0xEE, 11, 12, 13, 0xEE, 0xEE, 21, 22, 23, 0xEE, 0xEE};
    const unsigned char tight[9] = {1, 2, 3, 11, 12, 13, 21, 22, 23};
    const unsigned char bottomUp[9] = {21, 22, 23, 11, 12, 13, 1, 2, 3};
    const unsigned char narrow[6] = {1, 2, 11, 12, 21, 22};
    const std::vector<unsigned char> whole = {1, 2, 3, 11, 12, 13, 21, 22, 23};
    struct Case
    {
        const char* what;
        const unsigned char* buffer;
        int pitch;
        int levels;
        std::vector<unsigned char> expected;
    } const cases[] = {
        {"tight", tight, 3, 256, whole},
        {"padded", padded, 5, 256, whole},
        {"bottom up", bottomUp, -3, 256, whole},
        {"rows shorter than the width", narrow, 2, 256, {1, 2, 0, 11, 12, 0, 21, 22, 0}},
        {"two grey levels scaled", tight, 3, 2, {255, 255, 255, 255, 255, 255, 255, 255, 255}},
    };
    std::vector<unsigned char> out;
    for (const Case& c : cases)
    {
        out.assign(64, 0xAB);
        CopyGlyphBitmap(c.buffer, 3, 3, c.pitch, c.levels, out);
        EXPECT_EQ(c.expected, out) << c.what;
    }
    out.assign(64, 0xAB);
    CopyGlyphBitmap(nullptr, 3, 2, 3, 256, out);
    EXPECT_EQ(std::vector<unsigned char>(6, 0), out) << "no buffer";
}

TEST_F(FontFacesTest, RenderingModesAndTheSystemThreshold)
{
    // Mode 2: one bit per pixel, delivered as 0 or 255.
    SetDeviceCanUpdateTextureRect(false);
    for (int mode : {0, 2})
    {
        Font* font = NewDynamicFont({"DejaVu Sans"}, 16);
        font->m_FontRenderingMode = mode;
        ASSERT_TRUE(CacheText(*font, "Hello, Wörld!"));
        Texture2D* texture = dynamic_pptr_cast<Texture2D*>(PPtr<Object>(font->m_Texture.GetInstanceID()));
        const UInt8* pixels = texture->GetRawImageData();
        ASSERT_NE(nullptr, pixels);
        int full = 0, between = 0;
        for (int i = 0; i < texture->GetDataWidth() * texture->GetDataHeight(); ++i)
        {
            full += pixels[i] == 255 ? 1 : 0;
            between += pixels[i] != 0 && pixels[i] != 255 ? 1 : 0;
        }
        EXPECT_GT(full, 0) << mode;
        if (mode == 2)
            EXPECT_EQ(0, between);
        else
            EXPECT_GT(between, 0);
        DestroyFont(font);
    }

    // Mode 3 without a stored threshold: aliased up to size 4.
    {
        HomeFontsScope home({});
        ResetAntiAliasingThreshold();
        EXPECT_EQ(FT_LOAD_TARGET_MONO, GetLoadTarget(4, 3));
        EXPECT_EQ(FT_LOAD_NO_HINTING, GetLoadTarget(5, 3));
    }
    {
        HomeFontsScope home({});
        ASSERT_EQ(0, std::system(("mkdir -p '" + home.home + "/.config/orvik3d'").c_str()));
        WriteFileContent(home.home + "/.config/orvik3d/.GlobalPreferences", "i:AppleAntiAliasingThreshold=10\n");
        ResetAntiAliasingThreshold();
        EXPECT_EQ(FT_LOAD_TARGET_MONO, GetLoadTarget(5, 3));
        EXPECT_EQ(FT_LOAD_TARGET_MONO, GetLoadTarget(10, 3));
        EXPECT_EQ(FT_LOAD_NO_HINTING, GetLoadTarget(11, 3));
    }
    ResetAntiAliasingThreshold();
    EXPECT_EQ(FT_LOAD_DEFAULT, GetLoadTarget(12, 1));
    LogCapture log;
    EXPECT_EQ(FT_LOAD_NO_HINTING, GetLoadTarget(12, 7));
    EXPECT_EQ(1, log.Count("Unknown font rendering mode."));
}

TEST_F(FontFacesTest, CreateDynamicFontMakesTheFontItsTextureAndMaterial)
{
    // With the CPU copy kept, the texture's format can be read back.
    SetDeviceCanUpdateTextureRect(false);
    for (const std::vector<std::string>& names : {std::vector<std::string>{"DejaVu Serif"}, std::vector<std::string>{}})
    {
        SCOPED_TRACE(names.size());
        Font* font = Font::CreateDynamicFont(names, 20);
        ASSERT_NE(nullptr, font);
        EXPECT_TRUE(font->IsDynamic());
        EXPECT_EQ(20, font->m_FontSize);
        EXPECT_EQ(names, font->m_FontNames);
        EXPECT_EQ(names.empty() ? std::string() : names[0], font->GetName());
        EXPECT_GT(font->m_Ascent, 0.0f);
        Texture2D* texture = dynamic_pptr_cast<Texture2D*>(PPtr<Object>(font->m_Texture.GetInstanceID()));
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(256, texture->GetDataWidth());
        EXPECT_EQ(kTexFormatAlpha8, texture->GetTextureFormat());
        EXPECT_TRUE(texture->IsUploaded());
        Object* material = InstanceIDToObject(font->m_DefaultMaterial.GetInstanceID());
        ASSERT_NE(nullptr, material);
        EXPECT_EQ(font->GetName(), std::string(material->GetName()));
        // Without names the glyphs come from the fallback families.
        ASSERT_TRUE(CacheText(*font, "Ag"));
        EXPECT_GT(font->GetCharacterWidth('A'), 0.0f);
        DestroySingleObject(material);
        DestroyFont(font);
    }
}

// A grey glyph is handed out as FreeType rendered it, in the face's own
// bitmap; a one-bit glyph is converted into a copy of 0 and 255. Either way
// the pixels are those of a plain FreeType render of the glyph.
TEST_F(FontFacesTest, GlyphBitmapsAreFreeTypesGreyRenderOrAConvertedCopy)
{
    FT_Library library = GetFreeTypeLibrary();
    FT_Face reference = nullptr;
    ASSERT_EQ(0, FT_New_Face(library, (FixtureFontFolder() + "/DejaVuSans.ttf").c_str(), 0, &reference));
    FT_Set_Char_Size(reference, 0, 16 * 64, 72, 72);
    for (int mode : {0, 2})
    {
        Font* font = NewDynamicFont({"DejaVu Sans"}, 16);
        font->m_FontRenderingMode = mode;
        unsigned width = 0, height = 0, pitch = 0;
        Rectf vert;
        float advance = 0;
        const UInt8* bitmap = font->GetCharacterBitmap(width, height, pitch, vert, advance, 'g', 16, 0);
        ASSERT_NE(nullptr, bitmap) << mode;
        auto face = font->GetDynamicFontData().m_Faces.find(FontRef("DejaVu Sans", 0));
        ASSERT_NE(font->GetDynamicFontData().m_Faces.end(), face);
        if (mode == 0)
            EXPECT_EQ(face->second->glyph->bitmap.buffer, bitmap);
        else
            EXPECT_NE(face->second->glyph->bitmap.buffer, bitmap);

        const FT_Int32 flags = mode == 0 ? FT_LOAD_NO_HINTING : FT_LOAD_TARGET_MONO;
        ASSERT_EQ(0, FT_Load_Glyph(reference, FT_Get_Char_Index(reference, 'g'), flags));
        ASSERT_EQ(0, FT_Render_Glyph(reference->glyph, mode == 0 ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO));
        const FT_Bitmap& expected = reference->glyph->bitmap;
        ASSERT_EQ(expected.width, width) << mode;
        ASSERT_EQ(expected.rows, height) << mode;
        EXPECT_EQ(width, pitch);
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x)
            {
                const unsigned char* row = expected.buffer + static_cast<long>(y) * expected.pitch;
                const int value = mode == 0 ? row[x] : ((row[x / 8] >> (7 - x % 8)) & 1) * 255;
                ASSERT_EQ(value, bitmap[y * width + x]) << mode << ": " << x << ", " << y;
            }
        DestroyFont(font);
    }
    FT_Done_Face(reference);
}

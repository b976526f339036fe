// Fonts and the text generator seen from C# probes in the runtime the
// bindings tests start. The process's fontconfig sees one folder holding a
// copy of DejaVu Sans; the glyph cache uploads to a recording device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/UTF16String.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
using TextRenderingPrivate::Font;

// Before anything asks fontconfig for its configuration.
class TextScriptingEnvironment : public ::testing::Environment
{
public:
    // Google Test runs the global environments before the first test, which puts the variable in
    // place in time. The copy gives fontconfig exactly one face to find, whatever else the machine
    // has installed.
    void SetUp() override
    {
        const std::string base = MakeTempFolder(GetTestHome(), "textfonts");
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // A missing font file also ends up here: the stream then yields no bytes and the string
        // stays empty. A fatal failure in an environment keeps the tests from running.
        ASSERT_FALSE(bytes.str().empty()) << "fonts-dejavu-core is installed";
        // The folders have to exist before the files are written into them; the quotes keep a path
        // with spaces in one piece.
        ASSERT_EQ(0, std::system(("mkdir -p '" + base + "/faces' '" + base + "/cache'").c_str()));
        WriteFileContent(base + "/faces/DejaVuSans.ttf", bytes.str());
        WriteFileContent(base + "/fonts.conf",
                         "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n  <dir>" + base +
                             "/faces</dir>\n  <cachedir>" + base + "/cache</cachedir>\n</fontconfig>\n");
        // The 1 replaces a value already in the environment, so a developer's own setting does not
        // leak into the tests.
        setenv("FONTCONFIG_FILE", (base + "/fonts.conf").c_str(), 1);
    }
};
::testing::Environment* const s_TextScriptingEnvironment = ::testing::AddGlobalTestEnvironment(new TextScriptingEnvironment);

// The recording device as main and real device, with a 4096 texture limit.
struct TextDeviceScope
{
    // The member initialisers below have run by the time this body starts, so the saved devices
    // and caps are those from before the switch.
    TextDeviceScope()
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        gGraphicsCaps.maxTextureSize = 4096;
    }
    // The body runs before the members are destroyed, so the recording device is still alive while
    // the earlier devices are put back.
    ~TextDeviceScope()
    {
        gGraphicsCaps = savedCaps;
        SetGfxDevice(savedMain);
        SetRealGfxDevice(savedReal);
    }
    GfxDevice* savedMain = GetUncheckedGfxDevice();
    GfxDevice* savedReal = GetUncheckedRealGfxDevice();
    // A full copy, so the changed texture limit and anything else altered during a test are undone
    // together.
    GraphicsCaps savedCaps = gGraphicsCaps;
    RecordingGfxDevice device;
};

// The arguments given decide the probe's signature: none, a font, or a font followed by a text and
// a number. The number is passed only along with a text, and a null font is left out rather than
// sent as null.
MonoObject* CallTextProbe(const char* method, MonoObject* font = nullptr, const char* text = nullptr, int number = 0)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "TextProbes", method);
    if (font != nullptr)
        invocation.Arguments().AddObject(font);
    if (text != nullptr)
    {
        invocation.Arguments().AddString(text);
        invocation.Arguments().AddInt(number);
    }
    return invocation.InvokeChecked();
}

std::string TextProbeText(const char* method, MonoObject* font = nullptr)
{
    return MonoStringToCppChecked(CallTextProbe(method, font));
}

class TextScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The characterInfo class stands for the whole runtime here; if it is missing, the test
        // body does not run.
        if (GetCommonScriptingClasses().characterInfo == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
    }

    // A dynamic font over DejaVu Sans made by a script, and its native object.
    Font* MakeFont(int size)
    {
        // The font is made through C#, as a user's script would make it. The native pointer is
        // what the caller gets, to be checked for null and later given to Destroy.
        ScriptingInvocation make("Assembly-CSharp.dll", "", "TextProbes", "MakeDynamicFont");
        make.Arguments().AddString("DejaVu Sans");
        make.Arguments().AddInt(size);
        MonoObject* wrapper = make.InvokeChecked();
        return ReadOnlyScriptingObjectOfType<Font>(wrapper).GetPtr();
    }
    static void Destroy(Font* font)
    {
        if (font != nullptr)
        {
            // Both are looked up while the font still exists, since their references are fields of
            // the font and cannot be read after it is destroyed.
            Object* material = Object::IDToPointer(font->m_DefaultMaterial.GetInstanceID());
            Object* texture = Object::IDToPointer(font->m_Texture.GetInstanceID());
            DestroySingleObject(font);
            // The material and the texture are objects of their own. Either may be missing, so
            // each is checked before it is destroyed.
            for (Object* object : {material, texture})
            {
                if (object != nullptr)
                    DestroySingleObject(object);
            }
        }
    }

    // A member of the fixture, so each test gets a fresh recording device, installed before SetUp
    // and removed after the test has ended.
    TextDeviceScope device;
};

TEST_F(TextScripting, RecordsHaveTheLayoutsScriptsAndTheEngineShare)
{
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    struct Case
    {
        MonoClass* klass;
        const char* name;
        int size;
        const char* lastField;
        int lastOffset;
    };
    // In each row the last field ends exactly at the record's size: ascent at 52 plus 4 bytes
    // makes 56, tangent at 44 plus 16 makes 60. Together the two numbers also catch a field added
    // at the end.
    const Case cases[] = {{classes.characterInfo, "CharacterInfo", 56, "ascent", 52},
                          {classes.uiVertex, "UIVertex", 60, "tangent", 44},
                          {classes.uiCharInfo, "UICharInfo", 12, "charWidth", 8},
                          {classes.uiLineInfo, "UILineInfo", 8, "height", 4}};
    for (const Case& c : cases)
    {
        ASSERT_NE(nullptr, c.klass) << c.name;
        // The runtime counts the object header in both instance sizes and field offsets, even for
        // a value type, so it is subtracted to get the plain layout.
        EXPECT_EQ(c.size, scripting_class_instance_size(c.klass) - Scripting::kObjectHeaderSize) << c.name;
        MonoClassField* field = scripting_class_get_field_from_name(c.klass, c.lastField);
        ASSERT_NE(nullptr, field) << c.name;
        EXPECT_EQ(c.lastOffset, scripting_field_get_offset(field) - Scripting::kObjectHeaderSize) << c.name;
    }
    MonoClassField* flipped = scripting_class_get_field_from_name(classes.characterInfo, "flipped");
    ASSERT_NE(nullptr, flipped);
    // The flag starts 4 bytes before ascent at 52: it is followed by padding, and a native struct
    // has to leave the same gap.
    EXPECT_EQ(48, scripting_field_get_offset(flipped) - Scripting::kObjectHeaderSize);
}

TEST_F(TextScripting, DestroyedFontsRaiseTheEmptyNullReferenceException)
{
    const std::string empty = "System.NullReferenceException:";
    std::string expected;
    // Eight equal answers joined by bars. Nothing follows the colon, because the message has to be
    // empty.
    for (int i = 0; i < 8; ++i)
        expected += (i == 0 ? "" : "|") + empty;
    EXPECT_EQ(expected, TextProbeText("DestroyedFont"));
}

// The message GetRef sets a disposed generator apart from a destroyed object, whose
// NullReferenceException carries no message. The null lists are refused with an ArgumentException
// instead.
TEST_F(TextScripting, DisposedGeneratorsRaiseGetRefAndNullListsAreRefused)
{
    // The second Dispose frees nothing again.
    EXPECT_EQ("ok|System.NullReferenceException:GetRef|System.NullReferenceException:GetRef|System.NullReferenceException:GetRef|"
              "System.ArgumentException:The results list cannot be null|System.ArgumentException:The results list cannot be null|"
              "System.ArgumentException:The results list cannot be null",
              TextProbeText("DisposedGenerator"));
}

TEST_F(TextScripting, RequestedCharactersAreInTheTextureAtTheirSizeAndStyle)
{
    Font* font = MakeFont(16);
    ASSERT_NE(nullptr, font);
    // Before: false with the record untouched; after: the entry at size 20,
    // bold; the italic face of that size is still missing.
    EXPECT_EQ("False(-7) True(Q 20 1 w>0:True uv>0:True ascent:True) False(-7) dynamic:True size:16",
              TextProbeText("RequestCharacters", Scripting::ScriptingWrapperFor(font)));
    Destroy(font);
}

TEST_F(TextScripting, ANestedRebuildReachesScriptsOnce)
{
    // The hook lambda captures nothing and reaches the font and the counter through these statics.
    // They outlive the test, so both are set anew at the start; otherwise a repeated run would
    // begin with the old count.
    static Font* s_Font;
    static int s_NestedRequests;
    s_Font = MakeFont(16);
    ASSERT_NE(nullptr, s_Font);
    s_NestedRequests = 0;
    // Kept so that the hook can be put back right after the probe, ahead of the checks that may
    // leave the test early.
    const TextRenderingPrivate::ApplyToMeshesFunc previous = TextRenderingPrivate::GetApplyToMeshesHook();
    // Text regenerated during the rebuild fills the texture again.
    TextRenderingPrivate::SetApplyToMeshesHook(
        []
        {
            // Counted before the nested request, so the count is right even if that request leads
            // back into the hook.
            ++s_NestedRequests;
            const UTF16String nested("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
            // The same letters at size 90 are different glyphs from those requested at 60, so they
            // need room of their own in the texture.
            s_Font->CacheFontForText(nested.data(), nested.length(), 90, 0);
        });
    MonoObject* rebuilds = CallTextProbe("RebuildsWhileRequesting", Scripting::ScriptingWrapperFor(s_Font),
                                         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 60);
    TextRenderingPrivate::SetApplyToMeshesHook(previous);
    ASSERT_NE(nullptr, rebuilds);
    // Makes sure that a rebuild really took place with the nested request inside it; without this,
    // the count below would say nothing about nesting.
    EXPECT_GE(s_NestedRequests, 1);
    // However often the hook ran, the script has heard of one rebuild.
    EXPECT_EQ(1, *static_cast<int*>(scripting_object_unbox(rebuilds)));
    // A width above 0 shows that the glyphs of the nested request are still there once the outer
    // request has finished.
    EXPECT_GT(s_Font->GetCharacterWidth('z', 90, 0), 0.0f);
    Destroy(s_Font);
}

// The colour arithmetic: 2 is clamped to 1 and gives 255, -1 is clamped to 0, and 0.5 x 255 =
// 127.5 rounds up to 128.
TEST_F(TextScripting, PopulationFillsCountsArraysAndLists)
{
    Font* font = MakeFont(16);
    ASSERT_NE(nullptr, font);
    // "Hello world": twelve character records (the text and the end), one
    // line from character 0; the colour (2, -1, 0.5, 1) arrives as
    // (255, 0, 128, 255); a list longer than the records keeps its array but
    // counts twelve. Without a font: false, the counts and arrays read 0
    // while the lists still copy the earlier records.
    EXPECT_EQ("True chars:12/12/12 lines:1/1/1 verts:True colour:255,0,128,255 extents:True line0:0,True advance:True | "
              "False chars:0/0/12 verts:0/0",
              TextProbeText("Populate", Scripting::ScriptingWrapperFor(font)));
    Destroy(font);
}

TEST_F(TextScripting, CharacterListsRoundTripWithTheFontsAscent)
{
    EXPECT_EQ("1 65 8 0.25 True 0 True False False grid", TextProbeText("CharacterInfoRoundTrip"));
}

TEST_F(TextScripting, FontNamesComeFromTheSystemIndexAndTheFont)
{
    Font* font = MakeFont(16);
    ASSERT_NE(nullptr, font);
    EXPECT_EQ("True DejaVu Sans, material:True", TextProbeText("FontNames", Scripting::ScriptingWrapperFor(font)));
    Destroy(font);
}
} // namespace

namespace
{
TEST_F(TextScripting, DestroyedTextComponentsRaiseTheEmptyNullReferenceException)
{
    std::string expected;
    // Seven answers in the same form as for destroyed fonts, with nothing after the colon.
    for (int i = 0; i < 7; ++i)
        expected += std::string(i == 0 ? "" : "|") + "System.NullReferenceException:";
    EXPECT_EQ(expected, TextProbeText("DestroyedComponents"));
}

// 65540 is 65536 + 4, which is why the anchor reads back as 4. The ö checks that text outside
// ASCII survives the way to the native component and back.
TEST_F(TextScripting, TextComponentFieldsReadBackAsStored)
{
    Font* font = MakeFont(16);
    ASSERT_NE(nullptr, font);
    // (2, -1, 0.5, 1) is stored as (255, 0, 128, 255); an anchor of 65540
    // keeps its low 16 bits.
    EXPECT_EQ("Wörld 255,0,128,255 4 Right 3,-4 1.5 2 20 Italic False True | "
              "Hello 255,0,128,255 LowerRight Center 0.1 2 2 8 24 Bold False True",
              TextProbeText("ComponentFields", Scripting::ScriptingWrapperFor(font)));
    Destroy(font);
}

TEST_F(TextScripting, AGUITextsMaterialIsItsOwnCopyAndNullWithoutAny)
{
    Font* font = MakeFont(16);
    ASSERT_NE(nullptr, font);
    LogCapture log;
    // No font of its own and no default font: no material to copy.
    EXPECT_EQ("True True True True", TextProbeText("GUITextMaterial", Scripting::ScriptingWrapperFor(font)));
    Destroy(font);
}
} // namespace

namespace
{
TEST_F(TextScripting, TheDemosTextScriptChangesTheTextAndReportsTheFontAndGenerator)
{
    Font* font = MakeFont(16);
    ASSERT_NE(nullptr, font);
    // In place before the driver runs, because the two log lines counted below are written while
    // it does.
    LogCapture log;
    EXPECT_EQ("Demo -> Changed after 30 frames", TextProbeText("RunDemoTextDriver", Scripting::ScriptingWrapperFor(font)));
    // A count of exactly 1 also shows that the script reports once and not in each of its 30
    // frames.
    EXPECT_EQ(1, log.Count("DemoText character in texture before request: False, after: True"));
    // "Orvik <b>text</b>\nsecond line": 29 positions and the end.
    EXPECT_EQ(1, log.Count("DemoText generator populated: True, lines: 2, characters: 30"));
    Destroy(font);
}
} // namespace

/*
 * Builds the closed surroundings the font tests run in and makes the fonts they use.
 * SetUpFontTests writes a fontconfig configuration for copied faces, registers the engine classes
 * and starts FreeType, so it has to run before a font is made here. The two folder strings hold
 * what was created and double as marks that the work is done. The font factories fill an object's
 * fields first and then wake it, and DestroyFont takes down both the font and its texture.
 * HomeFontsScope swaps HOME for a temporary folder while it lives and drops the font index at both
 * ends.
 */
#include "Runtime/TextRendering/Tests/FontTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/TextRendering/FontFreeType.h"
#include "Testing/EngineClasses.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace FontTests
{
namespace
{
std::string s_FixtureFolder;
std::string s_GeneratedFolder;

void RegisterFontTestClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_TimeManager();
    RegisterClass_Texture2D();
    RegisterClass_Shader();
    RegisterClass_Material();
    RegisterClass_Font();
    RegisterClass_Mesh();
    RegisterClass_Renderer();
    RegisterClass_MeshRenderer();
    RegisterClass_TextMesh();
    RegisterClass_GUIText();
}

// An empty source counts as a failure, which is how a missing face shows up here.
bool CopyFile(const std::string& from, const std::string& to)
{
    const std::string bytes = ReadBytes(from);
    std::ofstream out(to, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && out.good();
}
} // namespace

// A file that cannot be opened gives an empty string and no error, so a caller that needs the
// bytes has to check for that.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void SetUpFontTests()
{
    if (s_FixtureFolder.empty())
    {
        // Before anything asks fontconfig for its configuration.
        const std::string base = MakeTempFolder(GetTestHome(), "fonts");
        s_FixtureFolder = base + "/faces";
        // The output streams used below create files but no folders, so both folders must exist
        // first.
        EXPECT_EQ(0, std::system(("mkdir -p '" + s_FixtureFolder + "' '" + base + "/cache'").c_str()));
        for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSerif.ttf"})
            EXPECT_TRUE(CopyFile(std::string(kDejaVuFolder) + "/" + name, s_FixtureFolder + "/" + name)) << name;
        const std::string config = base + "/fonts.conf";
        WriteFileContent(config, "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n  <dir>" +
                                     s_FixtureFolder + "</dir>\n  <cachedir>" + base + "/cache</cachedir>\n</fontconfig>\n");
        // The 1 replaces a value already in the environment, so a setting from outside the test
        // run does not win.
        setenv("FONTCONFIG_FILE", config.c_str(), 1);
    }
    // GameObject stands for the whole set: when it is already registered, the registration and the
    // message set-up are both skipped.
    if (Object::ClassIDToRTTI(CLASS_GameObject) == nullptr)
    {
        RegisterEngineClassesOnce(RegisterFontTestClasses);
        // The message handlers of the components (the font's class
        // initialisation runs below).
        Orvik::GameObject::InitializeMessageIdentifiers();
        MeshRenderer::InitializeClass();
        TextRenderingPrivate::TextMesh::InitializeClass();
        Orvik::GameObject::InitializeMessageHandlers();
    }
    // Kept apart from the check above, so the font class is still initialised, once, when the
    // classes were registered elsewhere.
    static bool s_FreeTypeStarted = false;
    if (!s_FreeTypeStarted)
    {
        // As the class initialisation of start-up does.
        Font::InitializeClass();
        s_FreeTypeStarted = true;
    }
}

const std::string& FixtureFontFolder()
{
    return s_FixtureFolder;
}

const std::string& GeneratedFontFolder()
{
    if (s_GeneratedFolder.empty())
    {
        // The name is stored before the script runs, so a failing script is reported once and not
        // run again by later calls.
        s_GeneratedFolder = MakeTempFolder(GetTestHome(), "generated-fonts");
        const std::string script = SourceTreePath("Runtime/TextRendering/Tests/Data/make_font_fixtures.py");
        EXPECT_EQ(0, std::system(("/usr/bin/python3 '" + script + "' '" + kDejaVuFolder + "' '" + s_GeneratedFolder + "'").c_str()));
    }
    return s_GeneratedFolder;
}

Font* NewDynamicFont(const std::vector<std::string>& names, int size)
{
    Font* font = static_cast<Font*>(Object::Produce(CLASS_Font, 0, kMemBaseObject, kCreateRegistered));
    font->Reset();
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->Reset();
    // The marker for a dynamic font shares the field that holds the case conversion of a static
    // one.
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontNames = names;
    font->m_FontSize = size;
    font->m_Texture = texture;
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    return font;
}

Font* NewEmbeddedFont(const std::string& path, int size)
{
    Font* font = static_cast<Font*>(Object::Produce(CLASS_Font, 0, kMemBaseObject, kCreateRegistered));
    font->Reset();
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->Reset();
    const std::string bytes = ReadBytes(path);
    font->m_FontData.assign(bytes.begin(), bytes.end());
    font->m_ConvertCase = Font::kDynamicFont;
    // A placeholder: once the font has woken, the first name is the family name of the face in the
    // bytes, such as "DejaVu Serif".
    font->m_FontNames = {"Embedded"};
    font->m_FontSize = size;
    font->m_Texture = texture;
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    return font;
}

void DestroyFont(Font* font)
{
    // Looked up while the font still exists, because the reference is read from it.
    Object* texture = InstanceIDToObject(font->m_Texture.GetInstanceID());
    DestroySingleObject(font);
    if (texture != nullptr)
        DestroySingleObject(texture);
}

HomeFontsScope::HomeFontsScope(const std::vector<std::pair<std::string, std::string>>& filesAndNames)
{
    // An unset HOME is kept as an empty string, since a std::string cannot be built from a null
    // pointer.
    previousHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    home = MakeTempFolder(GetTestHome(), "home");
    EXPECT_EQ(0, std::system(("mkdir -p '" + home + "/Library/Fonts'").c_str()));
    for (const auto& entry : filesAndNames)
        EXPECT_TRUE(CopyFile(entry.first, home + "/Library/Fonts/" + entry.second)) << entry.first;
    setenv("HOME", home.c_str(), 1);
    // Comes after the copies and the new HOME, so that the next index is built from the finished
    // folder.
    TextRenderingPrivate::DynamicFontMap::StaticDestroy();
}

HomeFontsScope::~HomeFontsScope()
{
    setenv("HOME", previousHome.c_str(), 1);
    // Drops the index again, or later tests would still find the faces of the temporary home.
    TextRenderingPrivate::DynamicFontMap::StaticDestroy();
}

bool CacheText(Font& font, const char* utf8, int size, unsigned style)
{
    // The named string keeps the buffer alive while the font reads it through the bare pointer.
    const UTF16String text(utf8);
    return font.CacheFontForText(text.data(), text.length(), size, style);
}
} // namespace FontTests

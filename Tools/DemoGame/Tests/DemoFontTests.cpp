// The built-in default font end to end: the builder writes "Arial.ttf"
// (Liberation Sans from the installed package) with its texture, material
// and "Font.shader" into the built-in resources file and its licence beside
// it; the player core finds all four by name, and text cached with the font
// gets Liberation Sans's glyphs. Run in a child: the engine starts once per
// process.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Testing/ChildProcess.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Tools/DemoGame/DemoFont.h"
#include "Tools/DemoGame/Tests/DemoPlayerCore.h"

namespace
{
using TextRenderingPrivate::Font;

// The advance FreeType gives the character of the file at 16 pixels, unhinted.
float DirectAdvance(const std::string& path, unsigned code)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    float advance = -1.0f;
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, path.c_str(), 0, &face) == 0)
    {
        FT_Set_Char_Size(face, 0, 16 * 64, 72, 72);
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_HINTING) == 0)
            advance = static_cast<float>(static_cast<int>(face->glyph->advance.x / 64.0 + 0.5));
        FT_Done_Face(face);
    }
    if (library != nullptr)
        FT_Done_FreeType(library);
    return advance;
}

std::string LoadBuiltinFont(const std::string& root)
{
    ChildReport report;
    if (!StartDemoPlayerCore(AppendPathName(root, "Contents/Resources/Data"), root))
        return "the player core did not start";
    BuiltinResourceManager& builtin = GetBuiltinResourceManager();
    Font* font = dynamic_pptr_cast<Font*>(PPtr<Object>(builtin.GetResourceInstanceID(CLASS_Font, "Arial.ttf")));
    Object* texture = builtin.GetResource(CLASS_Texture2D, "Arial.ttf");
    Object* material = builtin.GetResource(CLASS_Material, "Arial.ttf");
    Object* shader = builtin.GetResource(CLASS_Shader, "Font.shader");
    report.Check(font != nullptr && texture != nullptr && material != nullptr && shader != nullptr, "the four built-in rows");
    if (font == nullptr || texture == nullptr || material == nullptr || shader == nullptr)
        return report.Text();
    report.Check(font->IsDynamic(), "a dynamic font");
    report.Equal(font->m_FontSize, 16, "its size");
    report.Check(font->m_FontNames.size() == 2 && font->m_FontNames[0] == "Liberation Sans" && font->m_FontNames[1] == "Arial",
                 "the face's own family first, then the name it stands for");
    report.Equal(font->m_Texture.GetInstanceID(), texture->GetInstanceID(), "the font's texture");
    report.Equal(int(static_cast<Texture2D*>(texture)->GetTextureFormat()), int(kTexFormatAlpha8), "the texture's format");
    report.Equal(font->m_DefaultMaterial.GetInstanceID(), material->GetInstanceID(), "the font's material");
    report.Equal(static_cast<Material*>(material)->GetShaderInstanceID(), shader->GetInstanceID(), "the material's shader");
    // What the material draws with: the glyphs the font caches.
    Texture* mainTexture = static_cast<Material*>(material)->GetTexture(Kromel::FastPropertyName("_MainTex"));
    report.Equal(mainTexture != nullptr ? mainTexture->GetInstanceID() : 0, texture->GetInstanceID(), "the material's \"_MainTex\"");

    const UTF16String text("Hello, Arial");
    report.Check(font->CacheFontForText(text.data(), text.length()), "the text is cached");
    const std::string file = FindBuiltinFontFile();
    for (unsigned code : {unsigned('H'), unsigned('l'), unsigned('A')})
        report.Equal(font->GetCharacterWidth(code), DirectAdvance(file, code), std::string("the advance of ") + char(code));
    return report.Text();
}
} // namespace

TEST(DemoFont, TheBuiltinFontIsLiberationSansWithItsTextureMaterialAndShader)
{
    ASSERT_FALSE(FindBuiltinFontFile().empty());
    const std::string root = AppendPathName(GetTestHome(), "demo-font");
    // The built-in file sits beside the data folder, where the player reads it.
    ASSERT_TRUE(WriteDemoGameInChild(AppendPathName(root, "Contents/Resources/Data")));
    const std::string license = ReadFileContent(AppendPathName(root, std::string("Contents/Resources/") + kBuiltinFontLicenseFileName));
    EXPECT_NE(std::string::npos, license.find("SIL OPEN FONT LICENSE Version 1.1"));

    const ChildResult result = RunInChild([&] { return LoadBuiltinFont(root); });
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ("", result.report);
}

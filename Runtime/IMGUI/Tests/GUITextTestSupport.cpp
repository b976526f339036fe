/*
 * Starts the text-rendering module on demand and builds one dynamic font from a face file, shared
 * by the tests of the process. GetTestFont starts the module before it produces the font and its
 * texture, and keeps the font in a static for later calls. The text meshes cached meanwhile are
 * flushed once, after the last test.
 */
#include "Runtime/IMGUI/Tests/GUITextTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/ITextRendering.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/IMGUI/Tests/IMGUITestSupport.h"
#include "Testing/TestFiles.h"

namespace IMGUITests
{
namespace
{
const char* const kBuiltinFace = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// The text meshes the tests made stay cached until the program ends; the
// cache is emptied then, as the module's clean-up does.
class TextCacheEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { TextRenderingPrivate::TextMeshGenerator::Flush(); }
};
::testing::Environment* const s_TextCacheEnvironment = ::testing::AddGlobalTestEnvironment(new TextCacheEnvironment);
} // namespace

void StartTextRenderingModule()
{
    RegisterIMGUITestClasses();
    // The flag covers only the font class's set-up. The module is looked up on each call, so one
    // that already runs is kept.
    static bool s_Started = false;
    if (!s_Started)
    {
        TextRenderingPrivate::Font::InitializeClass();
        s_Started = true;
    }
    if (TextRendering::GetITextRendering() == nullptr)
        TextRenderingPrivate::InitializeTextRenderingModule();
}

TextRenderingPrivate::Font* GetTestFont()
{
    static TextRenderingPrivate::Font* s_Font = nullptr;
    if (s_Font != nullptr)
        return s_Font;
    StartTextRenderingModule();
    const std::string bytes = ReadFileContent(kBuiltinFace);
    EXPECT_FALSE(bytes.empty()) << kBuiltinFace;
    // s_Font stays null here, so the next call tries the file again.
    if (bytes.empty())
        return nullptr;
    using TextRenderingPrivate::Font;
    Font* font = static_cast<Font*>(Object::Produce(CLASS_Font, 0, kMemBaseObject, kCreateRegistered));
    font->Reset();
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->Reset();
    // The fields are filled after Reset and before AwakeFromLoad, which therefore finds the face's
    // bytes and the texture in place.
    font->m_FontData.assign(bytes.begin(), bytes.end());
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontNames = {"Embedded"};
    font->m_FontSize = 16;
    font->m_Texture = texture;
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    return s_Font = font;
}
} // namespace IMGUITests

/*
 * Fills the built-in font's rows from an installed font file and copies the font's licence text
 * into a folder. The font path comes from fontconfig, the file is read whole into memory, and a
 * texture, a material and a font object are then linked to each other and handed to the writer
 * under fixed IDs. The licence is written by a separate call that does not look for the font.
 */
#include "Tools/DemoGame/DemoFont.h"

#include <fontconfig/fontconfig.h>

#include <fstream>
#include <sstream>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using TextRenderingPrivate::Font;

const char* const kBuiltinFontLicenseFileName = "Arial.ttf LICENSE.txt";

namespace
{
// Debian's copyright file of the package holds the SIL Open Font License text.
const char* const kLicenseSource = "/usr/share/doc/fonts-liberation2/copyright";

// An empty file counts as a failure, just like one that cannot be opened.
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream out;
    out << in.rdbuf();
    bytes = out.str();
    return !bytes.empty();
}

// The object joins `made` at once, so the caller can destroy it even when a later step fails.
template <class T> T* Make(std::vector<Object*>& made)
{
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateRegistered));
    made.push_back(object);
    return object;
}
} // namespace

// An empty path stands for each kind of failure: no configuration, no match, or a match of another
// family.
std::string FindBuiltinFontFile()
{
    std::string path;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr)
        return path;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Liberation Sans"));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // fontconfig expects both substitutions to be done on a pattern before it is matched.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result))
    {
        // Both strings belong to the match, so the file name is copied into `path` before the
        // match is destroyed.
        FcChar8* family = nullptr;
        FcChar8* file = nullptr;
        // fontconfig answers with its best face: only Liberation Sans itself will do.
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr &&
            std::string(reinterpret_cast<const char*>(family)) == "Liberation Sans" &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr)
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return path;
}

// The font file and the shader are looked up before any object is made, so if either is missing
// `made` and the writer stay as they were.
bool AddBuiltinFont(SerializedFileWriter& writer, const std::map<SInt64, Shader*>& shaders, std::vector<Object*>& made, std::string* error)
{
    std::string bytes;
    const std::string path = FindBuiltinFontFile();
    if (path.empty() || !ReadWholeFile(path, bytes))
    {
        if (error != nullptr)
            *error = "Liberation Sans (fonts-liberation2) is not installed";
        return false;
    }
    auto shader = shaders.find(kBuiltinFontShaderLocalID);
    if (shader == shaders.end())
    {
        if (error != nullptr)
            *error = "the built-in shader \"Font.shader\" is missing";
        return false;
    }

    Texture2D* texture = Make<Texture2D>(made);
    texture->Reset();
    texture->SetName("Arial");
    if (!texture->InitTexture(256, 256, kTexFormatAlpha8))
        return false;
    Material* material = Make<Material>(made);
    material->Reset();
    material->SetName("Arial");
    material->SetShader(shader->second);
    // Straight into the stored properties: the shader is not parsed here, so
    // the material has no property sheet for SetTexture to fill.
    material->GetSavedProperties().m_TexEnvs[Kromel::FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(texture->GetInstanceID());
    Font* font = Make<Font>(made);
    font->Reset();
    font->SetName("Arial");
    // The font's mode is kept in the m_ConvertCase field. The whole font file goes into
    // m_FontData, so the stored row does not depend on an installed font.
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontNames = {"Arial"};
    font->m_FontData.assign(bytes.begin(), bytes.end());
    font->m_FontSize = 16;
    font->m_Texture = texture;
    font->m_DefaultMaterial = material;

    // The shader's ID, 10101, is not written here: the material only refers to the shader object
    // from the caller's map.
    writer.AddObject(kBuiltinFontMaterialLocalID, *material);
    writer.AddObject(kBuiltinFontLocalID, *font);
    writer.AddObject(kBuiltinFontTextureLocalID, *texture);
    return true;
}

// The source text is read before the output is opened, so a missing licence leaves no empty file
// behind.
bool WriteBuiltinFontLicense(const std::string& folder, std::string* error)
{
    std::string text;
    if (!ReadWholeFile(kLicenseSource, text))
    {
        if (error != nullptr)
            *error = std::string("cannot read ") + kLicenseSource;
        return false;
    }
    std::ofstream out(AppendPathName(folder, kBuiltinFontLicenseFileName), std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return out.good();
}

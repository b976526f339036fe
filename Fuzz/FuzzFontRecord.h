// What the font fuzz targets and their seed writer share: the stored layout
// of an old grid font (version 3), a fontconfig configuration without
// fonts (the targets never read the machine's fonts) and the dynamic font
// the text targets lay out with.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/TextRendering/Font.h"
#include "Testing/RecordingGfxDevice.h"

// The fields of a version-3 font that versions 3 and below store differently.
struct FuzzOldGridFont
{
    float lineSpacing = 16.0f;
    std::vector<TextRenderingPrivate::Font::CharacterInfo> rects;
    float pixelScale = 0.1f;
    bool gridFont = true;
    int columns = 16, rows = 16;
    std::vector<std::pair<int, float>> perCharacterKerning = {{65, 0.5f}};
    float fontSize = 16.0f;

    static const char* GetTypeString() { return "Font"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        std::string name = "Grid";
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.Transfer(rects, "m_CharacterRects");
        transfer.Transfer(pixelScale, "m_PixelScale");
        transfer.Transfer(gridFont, "m_GridFont");
        transfer.Transfer(columns, "m_FontCountX");
        transfer.Transfer(rows, "m_FontCountY");
        transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
        transfer.Transfer(fontSize, "m_FontSize");
    }
};

// Points fontconfig at a configuration without font folders (before its first use).
inline void UseNoSystemFonts()
{
    const std::string path = "/tmp/orvik-fuzz-fonts.conf";
    if (FILE* file = std::fopen(path.c_str(), "w"))
    {
        std::fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", file);
        std::fclose(file);
    }
    setenv("FONTCONFIG_FILE", path.c_str(), 1);
}

// A 14-pixel dynamic font over DejaVu Sans, its face bytes held by the font
// (read from the file the set-up script installs), with a fresh cache texture.
inline TextRenderingPrivate::Font* MakeFuzzDejaVuFont()
{
    using TextRenderingPrivate::Font;
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string face = bytes.str();
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->Reset();
    Font* font = static_cast<Font*>(Object::Produce(CLASS_Font, 0, kMemBaseObject, kCreateRegistered));
    font->Reset();
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontNames = {"DejaVu Sans"};
    font->m_FontData.assign(face.begin(), face.end());
    font->m_FontSize = 14;
    font->m_Texture = texture;
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    return font;
}

// The font targets' start: no system fonts, the engine with its classes and
// a recording device as the device, glyph textures of at most 512 pixels
// (runs stay short). The device, or null when the engine did not start.
inline RecordingGfxDevice* InitializeFontFuzzEngine()
{
    UseNoSystemFonts();
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return nullptr;
    RecordingGfxDevice* device = new RecordingGfxDevice();
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    gGraphicsCaps.maxTextureSize = 512;
    gGraphicsCaps.npotTextures = 2;
    return device;
}

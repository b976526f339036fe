// What the font tests share. The process never sees the machine's fonts:
// FONTCONFIG_FILE names a configuration of one temporary folder holding
// copies of DejaVu faces (DejaVu Sans regular, bold and oblique; DejaVu Serif
// regular only, so that its bold and italic are synthesised). Fixtures made
// with fonttools (a collection, renamed copies) go into a test's own
// "$HOME/Library/Fonts", the index's last folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/TextRendering/Font.h"
#include "Testing/GLTestSupport.h"
#include "Testing/RecordingGfxDevice.h"

namespace FontTests
{
using TextRenderingPrivate::Font;

// The installed faces the fixtures are copied from.
const char* const kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";
const char* const kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Registers the classes, starts FreeType and points fontconfig at the
// fixture folder (once per process).
void SetUpFontTests();
// The fixture folder of the configuration.
const std::string& FixtureFontFolder();
// Where make_font_fixtures.py wrote its files (made on first use).
const std::string& GeneratedFontFolder();

// A device that counts full texture uploads and keeps sub-rectangle uploads.
class FontRecordingDevice : public RecordingGfxDevice
{
public:
    struct Upload
    {
        int width, height;
    };
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* srcData, int srcSize, int width, int height,
                         TextureFormat format, int mipCount, uint32_t uploadFlags, TextureUsageMode usageMode,
                         TextureColorSpace colorSpace) override
    {
        uploads.push_back(Upload{width, height});
        RecordingGfxDevice::UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format, mipCount, uploadFlags, usageMode,
                                            colorSpace);
    }
    void UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height,
                                TextureFormat format, TextureColorSpace colorSpace) override
    {
        subUploads.push_back(RectInt(x, y, width, height));
        RecordingGfxDevice::UploadTextureSubData2D(texture, srcData, srcSize, mipLevel, x, y, width, height, format, colorSpace);
    }
    std::vector<Upload> uploads;
    std::vector<RectInt> subUploads;
};

// The recording device as the main and real device, with a texture limit
// of 4096 and sub-rectangle uploads; all put back afterwards.
struct FontDeviceScope
{
    FontDeviceScope()
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        gGraphicsCaps.maxTextureSize = 4096;
        gGraphicsCaps.npotTextures = 2;
        TextRenderingPrivate::SetDeviceCanUpdateTextureRect(true);
    }
    ~FontDeviceScope()
    {
        gGraphicsCaps = savedCaps;
        TextRenderingPrivate::SetDeviceCanUpdateTextureRect(true);
    }
    KeepGfxDevices keep;
    GraphicsCaps savedCaps = gGraphicsCaps;
    FontRecordingDevice device;
};

// A dynamic font over the family names with its texture (no material).
Font* NewDynamicFont(const std::vector<std::string>& names, int size);
// A dynamic font over a font file's bytes.
Font* NewEmbeddedFont(const std::string& path, int size);
// Destroys the font and its texture.
void DestroyFont(Font* font);

std::string ReadBytes(const std::string& path);

// Sets HOME to a new folder whose "Library/Fonts" holds copies of the given
// files, and makes the index build again; puts both back afterwards.
struct HomeFontsScope
{
    explicit HomeFontsScope(const std::vector<std::pair<std::string, std::string>>& filesAndNames);
    ~HomeFontsScope();
    std::string home;
    std::string previousHome;
};

// Caches a UTF-8 text at a size and style.
bool CacheText(Font& font, const char* utf8, int size = 0, unsigned style = 0);
} // namespace FontTests

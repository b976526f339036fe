// FreeType for the dynamic fonts: the one library (under kMemFont), every
// font's faces keyed by family name and style, the search order for a
// character, and the system font index (OSFont.cpp).
//
// The library and the shared conversion bitmap are used from the main thread
// while a font destroyed on the loading thread closes its faces there: every
// FreeType call runs under GetFreeTypeLock().
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/BaseClasses/PPtr.h"

namespace TextRenderingPrivate
{
class Font;

struct FontRef
{
    std::string family;
    unsigned style = 0;
    FontRef() = default;
    FontRef(const std::string& f, unsigned s) : family(f), style(s) {}
    bool operator<(const FontRef& other) const { return family != other.family ? family < other.family : style < other.style; }
    bool operator==(const FontRef& other) const { return family == other.family && style == other.style; }
};

struct OSFont
{
    std::string path;
    int index = 0;
    bool operator==(const OSFont& other) const { return path == other.path && index == other.index; }
};

typedef std::map<FontRef, OSFont> OSFontMap;

class DynamicFontData
{
public:
    DynamicFontData() = default;
    ~DynamicFontData();
    DynamicFontData(const DynamicFontData&) = delete;
    DynamicFontData& operator=(const DynamicFontData&) = delete;

    FT_Face GetFaceForFontRef(const FontRef& key, const std::vector<PPtr<Font>>& fallbackFonts);
    FT_Face GetFaceForCharacterIfAvailableInFont(const FontRef& key, const std::vector<PPtr<Font>>& fallbackFonts, unsigned code);
    FT_Face GetFaceForCharacter(const std::vector<std::string>& fontNames, const std::vector<PPtr<Font>>& fallbackFonts, unsigned style,
                                unsigned code);
    bool GetFontMetricsForFace(const std::vector<std::string>& names, int size, const std::vector<PPtr<Font>>& fallbackFonts, float& ascent,
                               float& lineSpacing);
    // Closes every face and empties the map.
    void Clear();
    bool Empty() const { return m_Faces.empty(); }

    std::map<FontRef, FT_Face> m_Faces;
};

// Serialises every FreeType call of the process.
std::recursive_mutex& GetFreeTypeLock();
FT_Library GetFreeTypeLibrary();

FT_Error OrvikFTInitFreeType(FT_Library* library, const FT_MemoryRec_& memory);
FT_Error OrvikFTDoneFreeType(FT_Library library);

// FT_New_Face for a font file that is a regular file (a symbolic link to one
// included): anything else (a FIFO, whose open would wait for a writer, a
// device, a folder) is refused at once. The file is opened without waiting
// and checked as opened, so nothing can take its place in between; the face
// reads it through that descriptor.
FT_Error OpenFontFileFace(FT_Library library, const std::string& path, FT_Long faceIndex, FT_Face* face);

// Load flags for a rendering mode (0 unhinted, 1 hinted, 2 mono, 3 the
// system's anti-aliasing threshold).
FT_Int32 GetLoadTarget(int size, int renderingMode);
// Forgets the cached system threshold (read again on next use).
void ResetAntiAliasingThreshold();

// Copies a bitmap whose rows may run bottom up (negative pitch) into a tight,
// top-down buffer of width x rows bytes; levels other than 256 are scaled to
// 0..255.
void CopyGlyphBitmap(const unsigned char* buffer, unsigned width, unsigned rows, int pitch, int grayLevels,
                     std::vector<unsigned char>& out);

// ---- the system font index (OSFont.cpp)
extern OSFontMap* gOSFontMap;
namespace GetFontsManager
{
void StaticInitialize();
void StaticDestroy();
} // namespace GetFontsManager
namespace DynamicFontMap
{
void StaticInitialize();
void StaticDestroy();
} // namespace DynamicFontMap
void GetFontPaths(std::vector<std::string>& paths);
const std::vector<std::string>& GetFallbacks();
bool GetFontMetadata(const std::string& path, std::string& family, std::string& styleName, unsigned& styleFlags, unsigned& faceFlags,
                     int faceIndex, int& faceCount);
void ReadFontFiles();
// The file and face fontconfig picks for a family and style (the fallback
// families are resolved this way when the index lacks them).
bool MatchSystemFont(const FontRef& key, OSFont& found);

// fontconfig's configuration and the fonts of the folders it names, loaded
// on a thread of its own: the scan opens every file of those folders, and
// the open of a FIFO among them waits for a writer that may never come. A
// load that stalls is left to itself (its thread ends with the process).
class FontConfigLoad
{
public:
    // fontconfig's own configuration (FONTCONFIG_FILE, else its default)
    // when the file is empty.
    explicit FontConfigLoad(const std::string& file);
    // A configuration still loading is destroyed by its thread once loaded.
    ~FontConfigLoad();
    FontConfigLoad(const FontConfigLoad&) = delete;
    FontConfigLoad& operator=(const FontConfigLoad&) = delete;

    // The loaded configuration, or null when the load did not end within
    // the seconds or failed. The wait ends early once a quit is asked for
    // (the frame's wake-up), so that the quit is not held up.
    FcConfig* Wait(double seconds);

    struct State;

private:
    std::shared_ptr<State> m_State;
};
// The process's configuration, loaded on first use (which waits a second at
// most, less when a quit is asked for); null while it is not loaded.
FcConfig* GetFontConfig();
} // namespace TextRenderingPrivate

/*
 * Turns characters of a font into 8-bit grey bitmaps with FreeType and finds which font file can
 * draw them. A request first tries the face the font remembers, then the font's own names, then
 * the fallback families, then the builtin font; the chosen face is sized, loaded, rendered and
 * brought into tight top-down rows. One library, one sized-face record and two pixel buffers are
 * shared by all fonts, so face work runs under the recursive GetFreeTypeLock. InitializeClass must
 * run before any face can be opened, and CleanupClass closes the faces before it ends the library.
 */
#include "Runtime/TextRendering/FontFreeType.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include FT_BITMAP_H
#include FT_MODULE_H

#include "External/CoreFoundation/CoreFoundation.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Utilities/LogAssert.h"

namespace TextRenderingPrivate
{
namespace
{
// Null before InitializeClass, after CleanupClass and when FreeType failed to start. The lookup
// code tests it and then answers with no face.
FT_Library g_ftLib = nullptr;
bool g_ftLibInit = false;
// Target of FT_Bitmap_Convert, reused from glyph to glyph so its buffer is not allocated anew. It
// is created on first need, which g_bitmap8bppInit records.
FT_Bitmap g_bitmap8bpp;
bool g_bitmap8bppInit = false;
// -1 means the preference has not been read yet. GetLoadTarget stores only values from 0 up, so a
// stored threshold cannot be mistaken for it.
int antiAliasingTreshold = -1;
// The last rasterised glyph when FreeType's own bitmap is not tight, top
// down and of 256 levels: converted into that form (valid until the next).
std::vector<unsigned char> s_GlyphPixels;
// The library's copy of the memory record (freed after the library).
FT_Memory s_LibraryMemory = nullptr;
// The face the last glyph was sized on, with its size and transform; any
// face closing forgets it (a new face may take the same address).
FT_Face s_SizedFace = nullptr;
FT_F26Dot6 s_SizedCharSize = 0;
FT_Matrix s_SizedMatrix = {0, 0, 0, 0};

// FreeType's memory callbacks share the kMemFont label, and blocks keep 16-byte alignment when
// they are resized. Allocation, release and resize must stay on the same label and allocator, as
// FreeType hands a block from one to the other.
void* FTAlloc(FT_Memory, long size)
{
    return ORVIK_MALLOC_ALIGNED(kMemFont, static_cast<size_t>(size), 16);
}

void FTFree(FT_Memory, void* block)
{
    ORVIK_FREE(kMemFont, block);
}

void* FTRealloc(FT_Memory, long, long newSize, void* block)
{
    return ORVIK_REALLOC_ALIGNED(kMemFont, block, static_cast<size_t>(newSize), 16);
}

const FT_MemoryRec_ kFreeTypeMemory = {nullptr, FTAlloc, FTFree, FTRealloc};

// A font file's stream: read with pread on the descriptor OpenFontFileFace
// checked. A call of no bytes is a seek, which fails past the end.
unsigned long ReadFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    if (count == 0)
        return offset <= stream->size ? 0 : 1;
    const int descriptor = static_cast<int>(stream->descriptor.value);
    unsigned long done = 0;
    // pread may deliver less than was asked. With count 4096 and a first read of 1000, the next
    // round asks for 3096 bytes at offset + 1000.
    while (done < count)
    {
        const ssize_t read = pread(descriptor, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (read < 0 && errno == EINTR)
            continue;
        // End of file or a real error ends the loop. The count returned is then short, which
        // FreeType takes as a failed read.
        if (read <= 0)
            break;
        done += static_cast<unsigned long>(read);
    }
    return done;
}

// FreeType closes the stream with its face, and at once when no face could
// be opened: the record goes with the descriptor.
void CloseFontFile(FT_Stream stream)
{
    close(static_cast<int>(stream->descriptor.value));
    ORVIK_FREE(kMemFont, stream);
}

// Bit 1 is bold and bit 2 italic, so a bold italic face gives 3. This is the same style number
// that FontRef keys carry.
unsigned FaceStyle(FT_Face face)
{
    return ((face->style_flags & FT_STYLE_FLAG_BOLD) ? 1u : 0u) + ((face->style_flags & FT_STYLE_FLAG_ITALIC) ? 2u : 0u);
}

bool IsFallbackFamily(const std::string& name)
{
    const std::vector<std::string>& fallbacks = GetFallbacks();
    return std::find(fallbacks.begin(), fallbacks.end(), name) != fallbacks.end();
}

// Null when there is no resource manager, no such resource or the object is not available;
// RasteriseCharacterLocked then goes without this last resort.
Font* GetBuiltinFont()
{
    if (gBuiltinResourceManager == nullptr)
        return nullptr;
    const int id = gBuiltinResourceManager->GetResourceInstanceID(CLASS_Font, "Arial.ttf");
    if (id == 0 || !IsObjectAvailable(id))
        return nullptr;
    return dynamic_pptr_cast<Font*>(PPtr<Object>(id));
}
} // namespace

// Recursive because locked methods call each other on one thread: CleanupClass holds it while
// CloseFaces and then Clear take it again.
std::recursive_mutex& GetFreeTypeLock()
{
    static std::recursive_mutex s_Lock;
    return s_Lock;
}

FT_Library GetFreeTypeLibrary()
{
    return g_ftLib;
}

// FreeType keeps the pointer to its memory record for the library's whole life, so it gets a heap
// copy. Only one such copy is remembered, which means one library at a time. A nonzero result
// tells InitializeClass that there is no library.
FT_Error OrvikFTInitFreeType(FT_Library* library, const FT_MemoryRec_& memory)
{
    FT_Memory copy = static_cast<FT_Memory>(ORVIK_MALLOC_ALIGNED(kMemFont, sizeof(FT_MemoryRec_), 16));
    if (copy == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return 7;
    }
    *copy = memory;
    FT_Error error = FT_New_Library(copy, library);
    if (error != 0)
    {
        ORVIK_FREE(kMemFont, copy);
        return error;
    }
    s_LibraryMemory = copy;
    // A library from FT_New_Library has no modules; without this call it has no font drivers to
    // open a face and no rasterisers to draw a glyph.
    FT_Add_Default_Modules(*library);
    return 0;
}

// A null library is accepted and does nothing, which CleanupClass relies on after a failed start.
// The record goes last because FT_Done_Library still frees its blocks through it.
FT_Error OrvikFTDoneFreeType(FT_Library library)
{
    if (library != nullptr)
    {
        FT_Done_Library(library);
        ORVIK_FREE(kMemFont, s_LibraryMemory);
        s_LibraryMemory = nullptr;
    }
    return 0;
}

// Opens a face over a descriptor that is checked once and then read for as long as the face lives.
// On success the caller owns the face and must end it with FT_Done_Face; on failure *face stays
// null.
FT_Error OpenFontFileFace(FT_Library library, const std::string& path, FT_Long faceIndex, FT_Face* face)
{
    *face = nullptr;
    if (library == nullptr)
        return FT_Err_Invalid_Library_Handle;
    // O_NONBLOCK keeps the open from hanging on a pipe with no writer, O_NOCTTY keeps a terminal
    // from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of programs
    // started by exec.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return FT_Err_Cannot_Open_Resource;
    struct stat info;
    // The check is made on the open descriptor, not on the path, so the file tested is the very
    // one read later even if the path is replaced meanwhile.
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(descriptor);
        return FT_Err_Cannot_Open_Resource;
    }
    FT_Stream stream = static_cast<FT_Stream>(ORVIK_MALLOC_ALIGNED(kMemFont, sizeof(FT_StreamRec), 16));
    if (stream == nullptr)
    {
        close(descriptor);
        return FT_Err_Out_Of_Memory;
    }
    // Zeroing sets the read position to 0 and leaves the fields not filled in below null.
    std::memset(stream, 0, sizeof(FT_StreamRec));
    stream->descriptor.value = descriptor;
    stream->size = static_cast<unsigned long>(info.st_size);
    stream->read = ReadFontFile;
    stream->close = CloseFontFile;
    FT_Open_Args args;
    std::memset(&args, 0, sizeof(args));
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    // From here on the stream belongs to FreeType, which calls CloseFontFile on failure too.
    // Closing the descriptor or freeing the record here would release them twice.
    return FT_Open_Face(library, &args, faceIndex, face);
}

// The result serves twice: FT_Load_Glyph takes it whole, and the bits from 16 up give the render
// mode. FT_LOAD_TARGET_MONO yields one-bit glyphs there, while the other two values yield grey
// ones.
FT_Int32 GetLoadTarget(int size, int renderingMode)
{
    switch (renderingMode)
    {
    case 0:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        return FT_LOAD_TARGET_MONO;
    case 3:
        if (antiAliasingTreshold == -1)
        {
            Boolean valid = false;
            CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, "AppleAntiAliasingThreshold", kCFStringEncodingASCII);
            const CFIndex value = CFPreferencesGetAppIntegerValue(key, kCFPreferencesAnyApplication, &valid);
            CFRelease(key);
            // Clamping turns a negative preference into 0, so -1 keeps its meaning of not read.
            // Without a valid preference the threshold is 4.
            antiAliasingTreshold = valid ? static_cast<int>(std::clamp<CFIndex>(value, 0, 1 << 20)) : 4;
        }
        // Sizes above the threshold are smoothed and the rest drawn in one bit: with 4, size 5 is
        // grey and size 4 is mono.
        return antiAliasingTreshold < size ? FT_LOAD_NO_HINTING : FT_LOAD_TARGET_MONO;
    default:
        ErrorString("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}

// The next GetLoadTarget call in mode 3 then asks the preferences again.
void ResetAntiAliasingThreshold()
{
    antiAliasingTreshold = -1;
}

// Rewrites a bitmap as width x rows bytes, top row first, with values spread over 0 to 255. A null
// buffer gives all zeros of the same size, so the output size does not depend on the input's
// state.
void CopyGlyphBitmap(const unsigned char* buffer, unsigned width, unsigned rows, int pitch, int grayLevels, std::vector<unsigned char>& out)
{
    // The pitch is widened before it is negated, since the lowest int has no positive int
    // counterpart.
    const size_t absPitch = static_cast<size_t>(pitch < 0 ? -static_cast<long>(pitch) : pitch);
    // A row never reads past its own pitch.
    const size_t rowBytes = std::min<size_t>(width, absPitch);
    if (buffer == nullptr)
    {
        out.assign(static_cast<size_t>(width) * rows, 0);
        return;
    }
    // Every byte is written below: the rows, and zeros past a short row.
    out.resize(static_cast<size_t>(width) * rows);
    // Stretches the top level to 255: 2 levels give a factor of 255, 4 give 85 and 16 give 17.
    // With 256 levels, or a count of 1 or less, bytes are copied unchanged.
    const int scale = grayLevels > 1 && grayLevels != 256 ? 255 / (grayLevels - 1) : 1;
    if (scale == 1 && pitch >= 0 && absPitch == width)
    {
        // Rows top down without gaps (what FreeType renders): one copy.
        std::memcpy(out.data(), buffer, out.size());
        return;
    }
    for (unsigned r = 0; r < rows; ++r)
    {
        // With a negative pitch the buffer starts at the bottom row.
        const unsigned char* src = buffer + (pitch >= 0 ? r : rows - 1 - r) * absPitch;
        unsigned char* dst = out.data() + static_cast<size_t>(r) * width;
        if (scale == 1)
            std::memcpy(dst, src, rowBytes);
        else
            for (size_t x = 0; x < rowBytes; ++x)
                dst[x] = static_cast<unsigned char>(std::min(255, src[x] * scale));
        // When the pitch is smaller than the width, the rest of the row is cleared, because the
        // resized vector may still hold pixels of an earlier glyph.
        if (rowBytes < width)
            std::memset(dst + rowBytes, 0, width - rowBytes);
    }
}

// ---- faces

DynamicFontData::~DynamicFontData()
{
    Clear();
}

// Closes each face this data owns. Pointers to them kept elsewhere must be dropped too, which is
// why Font::CloseFaces clears m_FirstFace first.
void DynamicFontData::Clear()
{
    std::lock_guard<std::recursive_mutex> lock(GetFreeTypeLock());
    s_SizedFace = nullptr;
    for (auto& entry : m_Faces)
    {
        // A null entry stands for a font file that could not be opened, so there is nothing to
        // close.
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
    }
    m_Faces.clear();
}

// Looks in this font's faces, then in those its fallback fonts already have open, and only then
// opens a file. The caller must hold the FreeType lock. A null result means the key has no usable
// face.
static FT_Face GetFaceForFontRefInternal(DynamicFontData& data, const FontRef& key, const std::vector<PPtr<Font>>& fallbackFonts,
                                         bool matchFallbackFamily)
{
    auto it = data.m_Faces.find(key);
    if (it != data.m_Faces.end())
        return it->second;
    for (const PPtr<Font>& fallback : fallbackFonts)
    {
        if (fallback.GetInstanceID() == 0 || !IsObjectAvailable(fallback.GetInstanceID()))
            continue;
        Font* font = dynamic_pptr_cast<Font*>(PPtr<Object>(fallback.GetInstanceID()));
        if (font == nullptr || &font->GetDynamicFontData() == &data)
            continue;
        auto found = font->GetDynamicFontData().m_Faces.find(key);
        // A borrowed face stays out of data.m_Faces: it belongs to the other font, and an entry in
        // both maps would make Clear end it twice.
        if (found != font->GetDynamicFontData().m_Faces.end())
            return found->second;
    }
    // The map of installed fonts is filled on first need, as reading the font files is put off
    // until a face is really sought.
    if (gOSFontMap == nullptr)
        ReadFontFiles();
    OSFont file;
    // An exact key in the map wins. MatchSystemFont is asked only when the key is absent and the
    // caller allows it, which is done for fallback families.
    auto indexed = gOSFontMap->find(key);
    if (indexed != gOSFontMap->end())
        file = indexed->second;
    else if (!matchFallbackFamily || !MatchSystemFont(key, file))
        return nullptr;
    if (file.path.empty() || g_ftLib == nullptr)
        return nullptr;
    FT_Face face = nullptr;
    if (OpenFontFileFace(g_ftLib, file.path, file.index, &face) != 0)
        face = nullptr;
    // A failed open is stored as null, so later characters do not try the same file again. Clear
    // removes the entry and with it this memory.
    data.m_Faces[key] = face;
    return face;
}

FT_Face DynamicFontData::GetFaceForFontRef(const FontRef& key, const std::vector<PPtr<Font>>& fallbackFonts)
{
    std::lock_guard<std::recursive_mutex> lock(GetFreeTypeLock());
    return GetFaceForFontRefInternal(*this, key, fallbackFonts, false);
}

// A face counts only if it has the character, since glyph index 0 means missing. A styled key is
// tried next with style 0 directly: style 3 goes to 0 without trying 1 or 2.
// RasteriseCharacterLocked then widens or slants the plain face to imitate the style.
static FT_Face FaceWithCharacter(DynamicFontData& data, const FontRef& key, const std::vector<PPtr<Font>>& fallbackFonts, unsigned code,
                                 bool matchFallbackFamily)
{
    FT_Face face = GetFaceForFontRefInternal(data, key, fallbackFonts, matchFallbackFamily);
    if (face != nullptr && FT_Get_Char_Index(face, code) != 0)
        return face;
    if (key.style != 0)
    {
        face = GetFaceForFontRefInternal(data, FontRef(key.family, 0), fallbackFonts, matchFallbackFamily);
        if (face != nullptr && FT_Get_Char_Index(face, code) != 0)
            return face;
    }
    return nullptr;
}

FT_Face DynamicFontData::GetFaceForCharacterIfAvailableInFont(const FontRef& key, const std::vector<PPtr<Font>>& fallbackFonts,
                                                              unsigned code)
{
    std::lock_guard<std::recursive_mutex> lock(GetFreeTypeLock());
    return FaceWithCharacter(*this, key, fallbackFonts, code, false);
}

// The order of names is the order of preference: an earlier name wins even if it has only a plain
// face, and fallback families come after all names.
FT_Face DynamicFontData::GetFaceForCharacter(const std::vector<std::string>& fontNames, const std::vector<PPtr<Font>>& fallbackFonts,
                                             unsigned style, unsigned code)
{
    std::lock_guard<std::recursive_mutex> lock(GetFreeTypeLock());
    for (const std::string& name : fontNames)
    {
        if (FT_Face face = FaceWithCharacter(*this, FontRef(name, style), fallbackFonts, code, false))
            return face;
        // A style may be written into the name. "Foo Bold Italic" asked with style 0 becomes
        // family "Foo" with style 3, matching keys that hold family and style apart.
        std::string derived = name;
        unsigned derivedStyle = style;
        size_t at = derived.find(" Bold");
        if (at != std::string::npos)
        {
            derived.erase(at, 5);
            derivedStyle |= 1;
        }
        at = derived.find(" Italic");
        if (at != std::string::npos)
        {
            derived.erase(at, 7);
            derivedStyle |= 2;
        }
        if (FT_Face face = FaceWithCharacter(*this, FontRef(derived, derivedStyle), fallbackFonts, code, false))
            return face;
    }
    for (const std::string& name : GetFallbacks())
    {
        if (FT_Face face = FaceWithCharacter(*this, FontRef(name, style), fallbackFonts, code, IsFallbackFamily(name)))
            return face;
    }
    return nullptr;
}

// The first name that has a face decides, whatever characters it holds. When none has one, the
// outputs keep their values, so SetupDynamicFont can call again with other names.
bool DynamicFontData::GetFontMetricsForFace(const std::vector<std::string>& names, int size, const std::vector<PPtr<Font>>& fallbackFonts,
                                            float& ascent, float& lineSpacing)
{
    std::lock_guard<std::recursive_mutex> lock(GetFreeTypeLock());
    for (const std::string& name : names)
    {
        FT_Face face = GetFaceForFontRefInternal(*this, FontRef(name, 0), fallbackFonts, IsFallbackFamily(name));
        if (face == nullptr)
            continue;
        const FT_UInt pixels = static_cast<FT_UInt>(std::clamp(size, 0, static_cast<int>(Font::kTextureSizeLimit)));
        // A height of 0 means the same as the width, and FreeType raises a size of 0 to one pixel.
        FT_Set_Pixel_Sizes(face, pixels, 0);
        const float unitsPerEm = face->units_per_EM != 0 ? static_cast<float>(face->units_per_EM) : 1.0f;
        const float ppem = face->size != nullptr ? static_cast<float>(face->size->metrics.y_ppem) : 0.0f;
        // Font units are scaled to pixels: an ascender of 1536 at 2048 units per em and 16 pixels
        // per em gives 12.
        ascent = static_cast<float>(face->ascender) * ppem / unitsPerEm;
        lineSpacing = static_cast<float>(face->height) * ppem / unitsPerEm;
        return true;
    }
    return false;
}

// ---- the font's side

void Font::CloseFaces()
{
    std::lock_guard<std::recursive_mutex> lock(GetFreeTypeLock());
    m_FirstFace = nullptr;
    m_DynamicFontData->Clear();
}

// The lock is released on return, yet the pixels lie in a buffer that a later glyph may overwrite.
// A caller that shares fonts between threads should hold GetFreeTypeLock until it has copied them;
// being recursive, it can be taken again here.
const UInt8* Font::GetCharacterBitmap(unsigned& width, unsigned& height, unsigned& pitch, Rectf& vert, float& advance, unsigned code,
                                      int size, unsigned style)
{
    std::lock_guard<std::recursive_mutex> lock(GetFreeTypeLock());
    return RasteriseCharacterLocked(width, height, pitch, vert, advance, code, size, style);
}

// The caller must hold the lock. Null means no pixels: when no glyph could be rendered the outputs
// are left untouched, whereas an empty glyph such as a space still sets them, the advance
// included.
const UInt8* Font::RasteriseCharacterLocked(unsigned& width, unsigned& height, unsigned& pitch, Rectf& vert, float& advance, unsigned code,
                                            int size, unsigned style)
{
    if (size == 0)
        size = m_FontSize;
    // A size no texture can hold never reaches FreeType (it would allocate
    // about size^2 bytes, and size x 64 overflows its 26.6 values).
    if (size <= 0 || size > GetTextureSizeLimit())
    {
        // Reported once per font, or each character drawn would log the same line.
        if (!m_LoggedSizeError)
        {
            m_LoggedSizeError = true;
            ErrorStringMsg("Font size %d of font '%s' is out of range (1 to %d); its glyphs are left empty.", size, GetName(),
                           GetTextureSizeLimit());
        }
        return nullptr;
    }

    if (g_ftLib == nullptr)
        return nullptr;
    FT_Face face = nullptr;
    // The glyph index the first face's check found (0: look it up below).
    FT_UInt glyph = 0;
    // The shortcut holds only for the same style and the same first name, as either may differ
    // from when the face was stored. The index found here is kept, which saves the lookup further
    // down.
    if (m_FirstFace != nullptr && m_FirstFaceStyle == style && !m_FontNames.empty() && m_FontNames[0] == m_FirstFaceName &&
        (glyph = FT_Get_Char_Index(static_cast<FT_Face>(m_FirstFace), code)) != 0)
        face = static_cast<FT_Face>(m_FirstFace);
    else
    {
        face = m_DynamicFontData->GetFaceForCharacter(m_FontNames, m_FallbackFonts, style, code);
        // The search's first try found it in a face of this font: the same
        // face answers every character it has.
        m_FirstFace = nullptr;
        if (face != nullptr && !m_FontNames.empty())
        {
            // Only a face in this font's own map is remembered. One borrowed from a fallback font
            // may be closed by its owner without this font knowing.
            auto own = m_DynamicFontData->m_Faces.find(FontRef(m_FontNames[0], style));
            if (own != m_DynamicFontData->m_Faces.end() && own->second == face)
            {
                m_FirstFace = face;
                m_FirstFaceStyle = style;
                m_FirstFaceName = m_FontNames[0];
            }
        }
    }
    if (face == nullptr)
    {
        Font* builtin = GetBuiltinFont();
        // When this font is itself the builtin one, its names have just been searched, so a second
        // search is skipped.
        if (builtin != nullptr && builtin != this)
            face = builtin->m_DynamicFontData->GetFaceForCharacter(builtin->m_FontNames, builtin->m_FallbackFonts, style, code);
        if (face == nullptr)
            return nullptr;
    }

    FT_Matrix matrix;
    // 16.16 fixed-point values: 0x14000 is 1.25, making a face without bold 25 percent wider.
    // 0x4000 below is 0.25, so a point 8 pixels up moves 2 to the right. A face that already has
    // the style is left alone.
    matrix.xx = (style & kStyleBold) && !(face->style_flags & FT_STYLE_FLAG_BOLD) ? 0x14000 : 0x10000;
    matrix.xy = (style & kStyleItalic) && !(face->style_flags & FT_STYLE_FLAG_ITALIC) ? 0x4000 : 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    // 26.6 fixed point counts 64ths: size 12 becomes 768. At the 72 dpi used below, one point is
    // one pixel.
    const FT_F26Dot6 charSize = static_cast<FT_F26Dot6>(static_cast<float>(size) * 64.0f);
    // Setting the size again costs FreeType a scaler reset: skipped while
    // the face keeps the last size and transform it was given.
    if (face != s_SizedFace || charSize != s_SizedCharSize || matrix.xx != s_SizedMatrix.xx || matrix.xy != s_SizedMatrix.xy)
    {
        FT_Set_Transform(face, &matrix, nullptr);
        FT_Set_Char_Size(face, 0, charSize, 72, 72);
        s_SizedFace = face;
        s_SizedCharSize = charSize;
        s_SizedMatrix = matrix;
    }

    if (glyph == 0)
        glyph = FT_Get_Char_Index(face, code);
    if (glyph == 0)
        return nullptr;
    const FT_Int32 flags = GetLoadTarget(size, m_FontRenderingMode);
    if (FT_Load_Glyph(face, glyph, flags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    // Fonts may supply ready bitmaps, which need no rendering. Outlines are drawn in the mode held
    // in the flags from bit 16 up: 0 for grey, 2 for mono.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, static_cast<FT_Render_Mode>(flags >> 16)) != 0)
        return nullptr;

    const FT_Bitmap* bitmap = &slot->bitmap;
    int levels = 256;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!g_bitmap8bppInit)
        {
            FT_Bitmap_New(&g_bitmap8bpp);
            g_bitmap8bppInit = true;
        }
        // One-bit pixels become one byte each with values 0 and 1, and num_grays tells
        // CopyGlyphBitmap to stretch them to 0 and 255. Rows are padded to multiples of 4 bytes,
        // so width 10 gets pitch 12.
        if (FT_Bitmap_Convert(g_ftLib, bitmap, &g_bitmap8bpp, 4) != 0)
            return nullptr;
        bitmap = &g_bitmap8bpp;
        levels = g_bitmap8bpp.num_grays;
    }
    // A tight, top-down, 256-level bitmap (what FreeType renders in grey)
    // is handed out where it lies; any other is copied into that form.
    const bool tight =
        levels == 256 && bitmap->buffer != nullptr && bitmap->pitch >= 0 && static_cast<unsigned>(bitmap->pitch) == bitmap->width;
    if (!tight)
        CopyGlyphBitmap(bitmap->buffer, bitmap->width, bitmap->rows, bitmap->pitch, levels, s_GlyphPixels);

    width = bitmap->width;
    height = bitmap->rows;
    // Always the width, since the pixels handed out have no gaps between rows.
    pitch = bitmap->width;
    // The top is measured from the ascent line and the height is negative because the glyph
    // extends downward. With ascent 12, bitmap_top 10 and 10 rows, y is -2 and the height -10.
    // m_Ascent must therefore be set by SetupDynamicFont beforehand.
    vert = Rectf(static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top) - m_Ascent, static_cast<float>(width),
                 -static_cast<float>(height));
    // Rounds 64ths to whole pixels with halves going up: 467 gives 7 and 480 gives 8.
    advance = static_cast<float>(std::floor(static_cast<double>(slot->advance.x) / 64.0 + 0.5));
    if (width * height == 0)
        return nullptr;
    return tight ? bitmap->buffer : s_GlyphPixels.data();
}

// Opens the faces of embedded font data, then fills in ascent and line spacing if still unset.
// Names and size must be in place before the call, as the metrics are taken from them.
void Font::SetupDynamicFont()
{
    std::lock_guard<std::recursive_mutex> lock(GetFreeTypeLock());
    if (!m_FontData.empty() && m_DynamicFontData->Empty() && g_ftLib != nullptr)
    {
        FT_Face face = nullptr;
        // FreeType reads from this buffer without copying it, so m_FontData must neither move nor
        // be freed while the faces are open.
        if (FT_New_Memory_Face(g_ftLib, reinterpret_cast<const FT_Byte*>(m_FontData.data()), static_cast<FT_Long>(m_FontData.size()), 0,
                               &face) != 0 ||
            face == nullptr)
            ErrorString("Failed to load font from memory");
        else
        {
            const std::string family = face->family_name != nullptr ? face->family_name : "Unreadeable font name.";
            // The embedded family goes first so it is searched before the other names; the test
            // avoids a second copy when it already leads.
            if (m_FontNames.empty() || m_FontNames[0] != family)
                m_FontNames.insert(m_FontNames.begin(), family);
            const unsigned style = FaceStyle(face);
            m_DynamicFontData->m_Faces[FontRef(family, style)] = face;
            if (style != 0)
            {
                // A bold or italic file also answers for style 0, so plain requests find the
                // embedded data. It needs a second face, since one pointer under two keys would be
                // ended twice by Clear.
                FT_Face regular = nullptr;
                if (FT_New_Memory_Face(g_ftLib, reinterpret_cast<const FT_Byte*>(m_FontData.data()),
                                       static_cast<FT_Long>(m_FontData.size()), 0, &regular) == 0)
                    m_DynamicFontData->m_Faces[FontRef(family, 0)] = regular;
            }
        }
    }
    // A nonzero ascent counts as already set and is kept with its line spacing.
    if (m_Ascent != 0.0f)
        return;
    if (!m_DynamicFontData->GetFontMetricsForFace(m_FontNames, m_FontSize, m_FallbackFonts, m_Ascent, m_LineSpacing))
        m_DynamicFontData->GetFontMetricsForFace(GetFallbacks(), m_FontSize, m_FallbackFonts, m_Ascent, m_LineSpacing);
}

template <class T> static T* NewResetObject()
{
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateRegistered));
    object->Reset();
    return object;
}

Font* Font::CreateDynamicFont(const std::vector<std::string>& names, int size)
{
    Font* font = NewResetObject<Font>();
    Texture2D* texture = NewResetObject<Texture2D>();
    Material* material = NewResetObject<Material>();
    if (!names.empty())
    {
        font->SetName(names[0].c_str());
        texture->SetName(names[0].c_str());
        material->SetName(names[0].c_str());
    }
    font->m_ConvertCase = kDynamicFont;
    font->SetFontNames(names);
    font->m_Texture = texture;
    font->m_DefaultMaterial = material;
    font->m_FontSize = size;
    // Must follow the names and the size, from which it derives the metrics. With an empty name
    // list, the fallback families provide them.
    font->SetupDynamicFont();
    font->ResetCachedTexture();
    if (gBuiltinResourceManager != nullptr)
    {
        const int shaderID = gBuiltinResourceManager->GetResourceInstanceID(CLASS_Shader, "Font.shader");
        if (shaderID != 0 && IsObjectAvailable(shaderID))
            material->SetShader(dynamic_pptr_cast<Shader*>(PPtr<Object>(shaderID)));
    }
    material->SetTexture(Kromel::FastPropertyName("_MainTex"), texture);
    return font;
}

// A failed start is logged and leaves g_ftLib null, so text yields no glyphs. The flag is set in
// either case, and CleanupClass copes with the null library.
void Font::InitializeClass()
{
    GetFontsManager::StaticInitialize();
    std::lock_guard<std::recursive_mutex> lock(GetFreeTypeLock());
    if (OrvikFTInitFreeType(&g_ftLib, kFreeTypeMemory) != 0)
    {
        g_ftLib = nullptr;
        ErrorString("Could not initialize FreeType");
    }
    g_ftLibInit = true;
}

void Font::CleanupClass()
{
    std::lock_guard<std::recursive_mutex> lock(GetFreeTypeLock());
    // Faces die with their library: fonts that outlive it keep none.
    std::vector<Object*> fonts;
    Object::FindObjectsOfType(CLASS_Font, &fonts, false);
    for (Object* font : fonts)
        static_cast<Font*>(font)->CloseFaces();
    if (g_bitmap8bppInit)
    {
        // The bitmap's buffer was allocated through the library, so it must be released while the
        // library still exists.
        FT_Bitmap_Done(g_ftLib, &g_bitmap8bpp);
        g_bitmap8bppInit = false;
    }
    if (g_ftLibInit)
    {
        OrvikFTDoneFreeType(g_ftLib);
        g_ftLib = nullptr;
        g_ftLibInit = false;
    }
    DynamicFontMap::StaticDestroy();
    GetFontsManager::StaticDestroy();
}
} // namespace TextRenderingPrivate

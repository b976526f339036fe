// The font asset (class 128). A static font carries a pre-rendered texture and
// a fixed glyph list; a dynamic font (m_ConvertCase -2) carries font-file
// bytes and family names and fills its glyph tables on demand through
// FreeType into a texture it owns (the glyph cache, FontCache.cpp; faces and
// rasterisation, FontFreeType.cpp). Main thread only, except the destructor,
// which may close the font's faces on the thread that destroys it.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/TextRendering/GlyphPackingMask.h"
#include "Runtime/TextRendering/RichText.h"
#include "Runtime/TextRendering/UTF16String.h"
#include "Runtime/Utilities/vector_map.h"
#include "Runtime/Utilities/vector_set.h"

class Material;
class Texture;
class Texture2D;

namespace TextRenderingPrivate
{
class DynamicFontData;

class Font : public NamedObject
{
public:
    struct CharacterInfo
    {
        UInt32 index = 0xffffffffu;
        Rectf uv = Rectf(0, 0, 0, 0);
        Rectf vert = Rectf(0, 0, 0, 0);
        float width = 0.0f;
        int size = 0;
        UInt32 style = 0;
        int lastUsedInFrame = 0;
        bool flipped = false;

        static const char* GetTypeString() { return "CharacterInfo"; }
        static constexpr bool AllowTransferOptimization() { return false; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
        // Sorted-table order: index, then size, then style.
        bool operator<(const CharacterInfo& other) const;
    };

    // The sorted glyph table: one entry per (index, size, style), found by
    // hashing (open addressing, never more than half full); its order by
    // index, size and style is made when it is listed.
    class GlyphTable
    {
    public:
        const CharacterInfo* Find(UInt32 index, int size, UInt32 style) const
        {
            if (m_Count == 0)
                return nullptr;
            const size_t mask = m_Slots.size() - 1;
            for (size_t i = Hash(index, size, style) & mask;; i = (i + 1) & mask)
            {
                if (!m_Used[i])
                    return nullptr;
                const CharacterInfo& slot = m_Slots[i];
                if (slot.index == index && slot.size == size && slot.style == style)
                    return &slot;
            }
        }
        CharacterInfo* Find(UInt32 index, int size, UInt32 style)
        {
            return const_cast<CharacterInfo*>(static_cast<const GlyphTable*>(this)->Find(index, size, style));
        }
        // False (the table unchanged) when an entry has the key already.
        bool Insert(const CharacterInfo& info);
        void Clear();
        size_t Size() const { return m_Count; }
        // The entries in table order.
        std::vector<const CharacterInfo*> Sorted() const;

    private:
        // Consecutive codes at one size and style fill consecutive slots.
        static size_t Hash(UInt32 index, int size, UInt32 style)
        {
            return static_cast<size_t>(index) ^ (static_cast<size_t>(static_cast<UInt32>(size)) * 0x9E3779B1u) ^
                   (static_cast<size_t>(style) * 0x85EBCA6Bu);
        }
        void Grow();
        std::vector<CharacterInfo> m_Slots;
        std::vector<UInt8> m_Used;
        size_t m_Count = 0;
    };

    struct KerningCompare
    {
        bool operator()(const std::pair<UInt16, UInt16>& a, const std::pair<UInt16, UInt16>& b) const;
    };
    typedef vector_map<std::pair<UInt16, UInt16>, float, KerningCompare> KerningValues;

    struct IntRect
    {
        int x, y, width, height;
    };
    struct TexturePosition
    {
        int x, y;
        bool operator<(const TexturePosition& other) const
        {
            const int a = x + y, b = other.x + other.y;
            return a != b ? a < b : x < other.x;
        }
        bool operator==(const TexturePosition& other) const { return x == other.x && y == other.y; }
    };

    enum
    {
        kDynamicFont = -2,
        kUpperCase = 1,
        kLowerCase = 2,
        kStyleBold = 1,
        kStyleItalic = 2,
        kTextureSizeLimit = 4096,
    };

    Font(MemLabelId label, ObjectCreationMode mode);
    ~Font() override;
    static int GetClassIDStatic() { return CLASS_Font; }
    int GetClassIDVirtualInternal() const override { return CLASS_Font; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();
    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    // ---- queries and lookups
    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }
    PPtr<Texture> GetTexture() const;
    void GetCharacterRenderInfo(unsigned code, int size, unsigned style, Rectf& vert, Rectf& uv, bool& flipped) const;
    void GetCharacterRenderInfo(unsigned code, Rectf& vert, Rectf& uv, bool& flipped) const
    {
        GetCharacterRenderInfo(code, 0, 0, vert, uv, flipped);
    }
    bool HasCharacterInTexture(unsigned code, int size, unsigned style);
    bool HasCharacter(unsigned code, int size, unsigned style);
    static bool HasCharacterDynamic(unsigned code) { return code >= 32; }
    float GetCharacterWidth(unsigned code, int size = 0, unsigned style = 0) const
    {
        const CharacterInfo* info = FindEntry(code, size, style);
        return info != nullptr ? info->width * m_Kerning : 0.0f;
    }
    float GetTabWidth() const { return GetCharacterWidth(32, 0, 0); }
    unsigned GetGlyphNo(unsigned code) const
    {
        if (m_ConvertCase == kLowerCase || m_ConvertCase == kUpperCase)
        {
            int c = static_cast<int>(code & 0xff);
            if (m_ConvertCase == kLowerCase && c >= 'A' && c <= 'Z')
                c += 32;
            else if (m_ConvertCase == kUpperCase && c >= 'a' && c <= 'z')
                c -= 32;
            code = static_cast<unsigned>(static_cast<int>(static_cast<signed char>(c)));
        }
        return code - static_cast<unsigned>(m_AsciiStartOffset);
    }
    float GetFontSizeFromSpacing(float spacing) const { return m_FontSize * spacing / m_LineSpacing; }
    int GetNumCharactersThatFitWithinWidth(const UTF16String& text, float width, int size, unsigned style);
    void SetFontNames(const std::vector<std::string>& names);
    void AddCharacterInfoEntry(const Rectf& uv, const Rectf& vert, float advance, int code, bool flipped, int size, unsigned style);
    void CacheRects();
    static void LoadAllFonts();

    // ---- the dynamic glyph cache (FontCache.cpp)
    bool CacheFontForText(const UInt16* text, int length, int size = 0, unsigned style = 0,
                          const std::vector<TextFormatChange>& changes = std::vector<TextFormatChange>());
    bool AddCharacterToTexture(unsigned code, int size, unsigned style);
    bool ResetCachedTexture();
    void ResetPackingData();
    bool IsRectFree(const IntRect& r) const;
    void GrowTexture(int maxSize);
    UInt16* CollectAllUsedCharacters(const UInt16* text, int& length, int*& sizes, unsigned*& styles) const;
    // The largest texture side: min(device maximum, 4096).
    static int GetTextureSizeLimit();

    // ---- faces (FontFreeType.cpp)
    // The glyph's pixels, tight and top down (width x height bytes), valid
    // until the next glyph is rasterised; another thread may rasterise once
    // the FreeType lock is let go.
    const UInt8* GetCharacterBitmap(unsigned& width, unsigned& height, unsigned& pitch, Rectf& vert, float& advance, unsigned code,
                                    int size, unsigned style);
    void SetupDynamicFont();
    static Font* CreateDynamicFont(const std::vector<std::string>& names, int size);
    static void GetOSFontNames(std::vector<std::string>& names);
    DynamicFontData& GetDynamicFontData() { return *m_DynamicFontData; }
    // Closes every face of the font (they borrow m_FontData).
    void CloseFaces();

    void InvokeFontTextureRebuiltCallback();

    // ---- stored and run-time state (read by layout and tests)
    float m_LineSpacing;
    int m_FontSize;
    PPtr<Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    KerningValues m_KerningValues;
    float m_Kerning;
    int m_CharacterSpacing;
    int m_CharacterPadding;
    int m_AsciiStartOffset;
    int m_ConvertCase;
    float m_PixelScale;
    std::vector<CharacterInfo> m_CharacterRects;
    GlyphTable m_UnicodeCharacterRects;
    std::vector<CharacterInfo> m_AsciiCharacterRects; // 256 entries
    std::vector<char> m_FontData;
    std::vector<std::string> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;

    // Packing state.
    std::vector<IntRect> m_IntRects;
    // In order, in one array; the cursor is an index into it (its size
    // standing for the end).
    vector_set<TexturePosition> m_TexturePositions;
    size_t m_TexturePositionCursor = 0;
    unsigned m_TexWidth;
    unsigned m_TexHeight;
    unsigned m_PackingSquareSide;
    unsigned m_PackingSquareNumber;
    // The pixels the placed rectangles cover, for the cell search.
    GlyphPackingMask m_PackingMask;

    unsigned m_DefaultStyle;
    float m_Ascent;
    int m_FontRenderingMode;

private:
    const CharacterInfo* FindEntry(unsigned code, int size, unsigned style) const
    {
        const unsigned index = GetGlyphNo(code);
        if (size == m_FontSize)
            size = 0;
        if (!IsDynamic() && (size != 0 || style != 0))
        {
            LogOverrideError();
            size = 0;
            style = 0;
        }
        if (index <= 255 && size == 0 && style == 0)
            return &m_AsciiCharacterRects[index];
        return m_UnicodeCharacterRects.Find(index, size, style);
    }
    static void LogOverrideError();
    void FileEntry(const CharacterInfo& info);
    int RenderedFrameCount() const;
    bool FindCellPosition(int cellWidth, int cellHeight, int& x, int& y);
    // Where one pass of the cache writes its glyphs: the cache texture, and
    // its CPU image, looked up on the first glyph written into it (getting
    // it for writing copies an image the device still shares).
    struct GlyphTarget
    {
        Texture2D* texture = nullptr;
        bool imageLookedUp = false;
        UInt8* pixels = nullptr;
        int width = 0, height = 0;
        size_t rowBytes = 0;
    };
    bool AddCharacterToTexture(unsigned code, int size, unsigned style, GlyphTarget& target);
    // GetCharacterBitmap for a caller that holds the FreeType lock (and
    // keeps it while it reads the pixels).
    const UInt8* RasteriseCharacterLocked(unsigned& width, unsigned& height, unsigned& pitch, Rectf& vert, float& advance, unsigned code,
                                          int size, unsigned style);
    // Adds a candidate (once), keeping the cursor on its candidate; the
    // search starts at index hint.
    void InsertTexturePosition(const TexturePosition& position, size_t hint);
    // Erases the candidate at index chosen, puts the cursor on the one after
    // it, then adds position as InsertTexturePosition does.
    void ReplaceTexturePosition(size_t chosen, const TexturePosition& position);

    DynamicFontData* m_DynamicFontData;
    bool m_LoggedSizeError = false;
    // The face of the first name at the last style asked, while it is this
    // font's own: a character it has needs no search.
    void* m_FirstFace = nullptr;
    unsigned m_FirstFaceStyle = 0;
    std::string m_FirstFaceName;
};

// What the glyph cache calls after a rebuild and that the text-layout code
// installs: regenerate every cached text mesh and every text mesh component.
typedef void (*ApplyToMeshesFunc)();
void SetApplyToMeshesHook(ApplyToMeshesFunc hook);
ApplyToMeshesFunc GetApplyToMeshesHook();
void ApplyToMeshes();

// How the glyph cache updates its texture: on the device one rectangle at a
// time (the default), or in the texture's CPU copy uploaded once per call,
// as on devices that cannot update part of a texture.
void SetDeviceCanUpdateTextureRect(bool value);
bool DeviceCanUpdateTextureRect();

// The index of the first of count candidates in ascending order that is not
// before position (count when there is none).
size_t LowerTexturePosition(const Font::TexturePosition* positions, size_t count, const Font::TexturePosition& position);
// The same, searched outwards from index hint (new candidates lie near the
// one they replace).
size_t LowerTexturePositionNear(const Font::TexturePosition* positions, size_t count, const Font::TexturePosition& position, size_t hint);
} // namespace TextRenderingPrivate

namespace TextRendering
{
typedef TextRenderingPrivate::Font Font;
}

void RegisterClass_Font();

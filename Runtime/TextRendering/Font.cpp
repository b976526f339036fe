/*
 * Keeps a font's glyph records and reads, converts and looks them up. The serialised list
 * m_CharacterRects is the source; FileEntry copies its records into two lookup tables, an array
 * for codes up to 255 at the default size and style and a hash table for the rest. Transfer must
 * be followed by AwakeFromLoad, which finishes the conversion of old grid fonts and fills the
 * tables. Dynamic fonts also own face data that borrows the font's bytes, and their texture is
 * reset when they awake or their names change.
 */
#include "Runtime/TextRendering/Font.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/FontFreeType.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Utilities/LogAssert.h"

namespace TextRenderingPrivate
{
namespace
{
// One hook for the whole process; null means that nobody is told.
ApplyToMeshesFunc s_ApplyToMeshesHook = nullptr;

// Beyond this many cells a grid font's 16-bit cell arithmetic wraps.
const long long kMaxGridFontCells = 32768;
} // namespace

void SetApplyToMeshesHook(ApplyToMeshesFunc hook)
{
    s_ApplyToMeshesHook = hook;
}

ApplyToMeshesFunc GetApplyToMeshesHook()
{
    return s_ApplyToMeshesHook;
}

void ApplyToMeshes()
{
    // Cached text meshes hold the old texture coordinates: drop them first.
    TextMeshGenerator::Flush();
    if (s_ApplyToMeshesHook != nullptr)
        s_ApplyToMeshesHook();
}

template <class TransferFunction> void Font::CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(width, "width");
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // In older data the advance is taken from the width of the glyph's quad.
        if (!transfer.IsCurrentVersion())
            width = vert.width;
    }
    transfer.Transfer(flipped, "flipped");
    // The flag before this is a single byte, so the stream is padded before the next record.
    transfer.Align();
}

// Orders by index, then size, then style, the same three values that identify a glyph in the
// table; Sorted relies on it.
bool Font::CharacterInfo::operator<(const CharacterInfo& other) const
{
    if (index != other.index)
        return index < other.index;
    if (size != other.size)
        return size < other.size;
    return style < other.style;
}

// Compares only the low byte of each code, and as a signed value, so 0x80 counts as -128 and sorts
// before 0x41. Pairs that differ in their high bytes alone are equal to this order: 0x0141 and
// 0x0041 are one key.
bool Font::KerningCompare::operator()(const std::pair<UInt16, UInt16>& a, const std::pair<UInt16, UInt16>& b) const
{
    const signed char a1 = static_cast<signed char>(a.first & 0xff), b1 = static_cast<signed char>(b.first & 0xff);
    if (a1 != b1)
        return a1 < b1;
    return static_cast<signed char>(a.second & 0xff) < static_cast<signed char>(b.second & 0xff);
}

Font::Font(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_LineSpacing(0.1f), m_FontSize(0), m_Kerning(1.0f), m_CharacterSpacing(1), m_CharacterPadding(0),
      m_AsciiStartOffset(0), m_ConvertCase(0), m_PixelScale(0.1f), m_AsciiCharacterRects(256), m_TexWidth(256), m_TexHeight(256),
      m_PackingSquareSide(1), m_PackingSquareNumber(0), m_DefaultStyle(0), m_Ascent(0.0f), m_FontRenderingMode(0)
{
    // Made here and owned by the font for its whole life; the destructor deletes it.
    m_DynamicFontData = ORVIK_NEW(DynamicFontData, kMemFont)();
    ResetPackingData();
}

Font::~Font()
{
    // The faces borrow m_FontData: they go first.
    ORVIK_DELETE(m_DynamicFontData, kMemFont);
    m_DynamicFontData = nullptr;
}

Object* Font::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Font, label)(label, mode);
}

void Font::RegisterClass()
{
    // The base class must be known before a class can be registered under it.
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_Font, CLASS_NamedObject, "Font", sizeof(Font), PRODUCE, false, false);
}

// Puts back these four settings only; the glyphs, names and font data are left as they are.
void Font::Reset()
{
    NamedObject::Reset();
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

template <class TransferFunction> void Font::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsReading())
    {
        // The faces read the bytes about to be replaced.
        CloseFaces();
    }
    NamedObject::Transfer(transfer);
    // The order of the calls below is the order of the data, and later steps use earlier values:
    // the grid conversion needs m_AsciiStartOffset, and the clearing of the glyphs needs
    // m_ConvertCase.
    transfer.SetVersion(4);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    if constexpr (TransferFunction::IsReading())
    {
        // Stored glyphs of a dynamic font are dropped, since AwakeFromLoad resets the texture they
        // would refer to.
        if (m_ConvertCase == kDynamicFont)
            m_CharacterRects.clear();
    }
    transfer.Transfer(m_Texture, "m_Texture", kHideInEditorMask);
    transfer.Transfer(m_KerningValues, "m_KerningValues", kHideInEditorMask);
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Version 1 stored the line spacing as one less than later versions do.
        if (transfer.IsOldVersion(1))
            m_LineSpacing += 1.0f;
    }
    transfer.Transfer(m_PixelScale, "m_PixelScale", kHideInEditorMask);
    transfer.Align();
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        if (transfer.IsVersionSmallerOrEqual(3))
        {
            bool gridFont = false;
            transfer.Transfer(gridFont, "m_GridFont");
            if (gridFont)
            {
                int columns = 0, rows = 0;
                std::vector<std::pair<int, float>> perCharacterKerning;
                transfer.Transfer(columns, "m_FontCountX");
                transfer.Transfer(rows, "m_FontCountY");
                transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
                // Multiplied in 64 bits, because the product of two large ints would overflow
                // before the limit could be tested. A grid of 200 x 200 makes 40000 cells and is
                // refused.
                const long long cells = static_cast<long long>(columns) * rows;
                if (columns <= 0 || rows <= 0 || cells > kMaxGridFontCells)
                    ErrorStringMsg("Font '%s': a grid of %d x %d cells cannot be converted (1 to %lld cells); its glyphs are left out.",
                                   GetName(), columns, rows, kMaxGridFontCells);
                else
                {
                    // The widths are listed by character code, the cells are counted from the
                    // start offset: with an offset of 32, code 65 is cell 33. A code below the
                    // offset wraps to a huge key that matches no cell.
                    std::map<unsigned, float> widths;
                    for (const auto& entry : perCharacterKerning)
                        widths[static_cast<unsigned>(entry.first - m_AsciiStartOffset)] = entry.second;
                    // A negative scale marks the font as half converted and carries the column
                    // count to AwakeFromLoad, which divides it by the texture's width. It has to
                    // be set after m_PixelScale was read above, or the read would overwrite it.
                    m_PixelScale = -static_cast<float>(columns);
                    for (int i = 0; i < static_cast<int>(cells); ++i)
                    {
                        const short column = static_cast<short>(i % columns), row = static_cast<short>(i / columns);
                        CharacterInfo info;
                        info.index = static_cast<UInt32>(i);
                        // Rows count from the top while v counts from the bottom. In a 16 x 16
                        // grid, cell 17 is column 1 of row 1, with u = 0.0625 and v = 1 - 0.0625 -
                        // 0.0625 = 0.875.
                        info.uv =
                            Rectf(static_cast<float>(column) / columns,
                                  1.0f - static_cast<float>(row) / rows - 1.0f / static_cast<float>(rows), 1.0f / columns, 1.0f / rows);
                        info.vert = Rectf(0, 0, 1, -1);
                        auto width = widths.find(static_cast<unsigned>(i));
                        info.width = width != widths.end() ? width->second : 1.0f;
                        m_CharacterRects.push_back(info);
                    }
                }
            }
        }
    }
    transfer.Transfer(m_FontData, "m_FontData", kHideInEditorMask);
    transfer.Align();
    // The size is an int in memory but a float in the data, so it goes through a local in both
    // directions.
    float fontSize = static_cast<float>(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", kHideInEditorMask);
    if constexpr (TransferFunction::IsReading())
    {
        // Held as an integer (truncated); a value out of its range is refused.
        m_FontSize = std::isfinite(fontSize) && std::fabs(fontSize) < 2147483520.0f ? static_cast<int>(fontSize) : 0;
    }
    transfer.Transfer(m_Ascent, "m_Ascent", kHideInEditorMask);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", kHideInEditorMask);
    transfer.Transfer(m_FontNames, "m_FontNames", kHideInEditorMask);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
}

IMPLEMENT_OBJECT_SERIALIZE(Font)

PPtr<Texture> Font::GetTexture() const
{
    // The font's own texture comes first, then the main texture of its material. Each ID is tested
    // for being set and available before the pointer is used; when neither helps, the result is an
    // empty pointer.
    const int textureID = m_Texture.GetInstanceID();
    if (textureID != 0 && IsObjectAvailable(textureID))
        return m_Texture;
    const int materialID = m_DefaultMaterial.GetInstanceID();
    if (materialID != 0 && IsObjectAvailable(materialID))
    {
        Material* material = m_DefaultMaterial;
        if (material != nullptr)
            return PPtr<Texture>(material->GetTexture(Kromel::FastPropertyName("_MainTex")));
    }
    return PPtr<Texture>();
}

int Font::RenderedFrameCount() const
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    // Without a time manager the frame counts as 0, so glyphs can still be added and looked up.
    return manager != nullptr ? static_cast<TimeManager*>(manager)->GetRenderedFrameCount() : 0;
}

void Font::LogOverrideError()
{
    ErrorString("Font size and style overrides are only supported for dynamic fonts.");
}

void Font::GetCharacterRenderInfo(unsigned code, int size, unsigned style, Rectf& vert, Rectf& uv, bool& flipped) const
{
    const CharacterInfo* info = FindEntry(code, size, style);
    if (info == nullptr)
    {
        // A glyph that is not there gives empty rectangles, so the outputs are set on every path.
        vert = Rectf(0, 0, 0, 0);
        uv = Rectf(0, 0, 0, 0);
        flipped = false;
        return;
    }
    vert = info->vert;
    uv = info->uv;
    flipped = info->flipped;
}

bool Font::HasCharacterInTexture(unsigned code, int size, unsigned style)
{
    const CharacterInfo* info = FindEntry(code, size, style);
    // An entry of zero width counts as missing.
    if (info == nullptr || info->width == 0.0f)
        return false;
    // A successful test also marks the glyph as used in this frame, which is why the entry is
    // written to through a const pointer.
    const_cast<CharacterInfo*>(info)->lastUsedInFrame = RenderedFrameCount();
    return true;
}

bool Font::HasCharacter(unsigned code, int size, unsigned style)
{
    // A dynamic font can draw glyphs that are not in its texture yet, so the question goes to its
    // faces; other fonts have only what the texture holds.
    return IsDynamic() ? HasCharacterDynamic(code) : HasCharacterInTexture(code, size, style);
}

// Returns how many leading characters fit, the full length if all do, or -1 as soon as one has no
// width. With a limit of 10 and characters 4 wide the sums run 4, 8, 12, and the result is 2.
int Font::GetNumCharactersThatFitWithinWidth(const UTF16String& text, float width, int size, unsigned style)
{
    CacheFontForText(text.data(), text.length(), 0, 0);
    float sum = 0.0f;
    for (int i = 0; i < text.length(); ++i)
    {
        const float w = GetCharacterWidth(text[i], size, style);
        if (w == 0.0f)
            return -1;
        sum += w;
        if (sum > width)
            return i;
    }
    return text.length();
}

void Font::SetFontNames(const std::vector<std::string>& names)
{
    if (!IsDynamic())
    {
        ErrorString("Font.names can only be set for dynamic fonts.");
        return;
    }
    // Setting the same names again returns early and so spares the texture a reset.
    if (names == m_FontNames)
        return;
    m_FontNames = names;
    ResetCachedTexture();
}

void Font::FileEntry(const CharacterInfo& info)
{
    // Size 0 stands for the font's own size. A repeated key overwrites the entry in the array,
    // whereas the hash table keeps the first one.
    if (info.index <= 255 && info.size == 0 && info.style == 0)
    {
        m_AsciiCharacterRects[info.index] = info;
        return;
    }
    m_UnicodeCharacterRects.Insert(info);
}

void Font::AddCharacterInfoEntry(const Rectf& uv, const Rectf& vert, float advance, int code, bool flipped, int size, unsigned style)
{
    CharacterInfo info;
    // Glyphs are filed relative to the start offset: with an offset of 32, code 65 gets index 33.
    info.index = static_cast<UInt32>(code) - static_cast<UInt32>(m_AsciiStartOffset);
    // The font's own size is filed as 0, so that such glyphs match the stored ones and can use the
    // fast array.
    info.size = size == m_FontSize ? 0 : size;
    info.style = style;
    info.lastUsedInFrame = RenderedFrameCount();
    info.uv = uv;
    info.vert = vert;
    info.width = advance;
    info.flipped = flipped;
    // Kept in the list as well as in the tables, since CacheRects rebuilds the tables from the
    // list alone.
    m_CharacterRects.push_back(info);
    FileEntry(info);
}

void Font::CacheRects()
{
    m_AsciiCharacterRects.assign(256, CharacterInfo());
    m_UnicodeCharacterRects.Clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = m_CharacterRects[i];
        // An index of all ones means that none was given; the glyph then takes its position in the
        // list.
        if (info.index == 0xffffffffu)
            info.index = static_cast<UInt32>(i);
        FileEntry(info);
    }
}

// Adds a glyph unless its key is already there, in which case the old record stays and the result
// is false. Collisions move on to the next free slot, wrapping at the end.
bool Font::GlyphTable::Insert(const CharacterInfo& info)
{
    if (Find(info.index, info.size, info.style) != nullptr)
        return false;
    // Keeps the table at most half full, so the search below always meets a free slot and ends.
    // With 64 slots the 33rd glyph makes it grow, as 33 * 2 = 66.
    if ((m_Count + 1) * 2 > m_Slots.size())
        Grow();
    // The mask works only because the capacity is a power of two: Grow starts at 64 and doubles.
    const size_t mask = m_Slots.size() - 1;
    size_t i = Hash(info.index, info.size, info.style) & mask;
    while (m_Used[i])
        i = (i + 1) & mask;
    m_Slots[i] = info;
    m_Used[i] = 1;
    ++m_Count;
    return true;
}

// A slot depends on the capacity, so each glyph is inserted again into the larger table. Insert
// counts them anew, hence the reset of m_Count, and cannot grow again on the way because the old
// glyphs fill at most a quarter. Pointers to entries are invalid afterwards.
void Font::GlyphTable::Grow()
{
    std::vector<CharacterInfo> slots;
    std::vector<UInt8> used;
    slots.swap(m_Slots);
    used.swap(m_Used);
    const size_t capacity = std::max<size_t>(64, slots.size() * 2);
    m_Slots.assign(capacity, CharacterInfo());
    m_Used.assign(capacity, 0);
    m_Count = 0;
    for (size_t i = 0; i < slots.size(); ++i)
        if (used[i])
            Insert(slots[i]);
}

void Font::GlyphTable::Clear()
{
    // The slots stay: a cache emptied for a rebuild fills up again.
    std::fill(m_Used.begin(), m_Used.end(), 0);
    m_Count = 0;
}

// The slots are in hash order, so the entries are sorted to give a fixed one. The pointers go
// straight into the table and hold only until it grows or is cleared.
std::vector<const Font::CharacterInfo*> Font::GlyphTable::Sorted() const
{
    std::vector<const CharacterInfo*> entries;
    entries.reserve(m_Count);
    for (size_t i = 0; i < m_Slots.size(); ++i)
        if (m_Used[i])
            entries.push_back(&m_Slots[i]);
    std::sort(entries.begin(), entries.end(), [](const CharacterInfo* a, const CharacterInfo* b) { return *a < *b; });
    return entries;
}

void Font::AwakeFromLoad(AwakeFromLoadMode mode)
{
    NamedObject::AwakeFromLoad(mode);
    // Finishes a grid font that Transfer marked with a negative scale. The scale is positive
    // afterwards, so a second awake does not convert again.
    if (m_PixelScale < 0.0f)
    {
        float scale = 1.0f;
        PPtr<Texture> texturePtr = GetTexture();
        Texture* texture = texturePtr;
        // With 16 columns on a texture 256 wide the scale is 16 / 256 = 0.0625: each quad becomes
        // 16 x 16 pixels and a width of 1 becomes 16. Without a usable texture the scale stays 1
        // and the sizes remain in cells.
        if (texture != nullptr && texture->GetDataWidth() > 0)
            scale = -m_PixelScale / static_cast<float>(texture->GetDataWidth());
        m_PixelScale = scale;
        for (CharacterInfo& info : m_CharacterRects)
        {
            info.vert = Rectf(0, 0, 1.0f / scale, -1.0f / scale);
            info.width /= scale;
        }
        m_LineSpacing /= scale;
    }
    // Has to come after the conversion, since the tables hold copies of the records.
    CacheRects();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorString("Font does not contain font names!");
            // A dynamic font goes on with one default name, so that the set-up below has a name to
            // work with.
            m_FontNames.push_back("Arial");
        }
        SetupDynamicFont();
        ResetCachedTexture();
        // A load from disk informs scripts, and only for dynamic fonts; any other awake refreshes
        // the meshes below instead.
        if ((mode & kAwakeLoadedFromDisk) != 0)
            InvokeFontTextureRebuiltCallback();
    }
    if ((mode & kAwakeLoadedFromDisk) == 0)
        ApplyToMeshes();
}

void Font::InvokeFontTextureRebuiltCallback()
{
    MonoObject* object = GetCachedScriptingObject();
    // Without a script object there is nothing to pass to the callback, so it is skipped.
    if (object == nullptr)
        return;
    ScriptingInvocation invocation(GetCommonScriptingClasses().font_InvokeTextureRebuilt_Internal);
    invocation.arguments.AddObject(object);
    invocation.Invoke();
}

void Font::LoadAllFonts()
{
    std::vector<Object*> fonts;
    Object::FindObjectsOfType(CLASS_Font, &fonts, false);
    // The textures are all reset first, and the meshes are refreshed once at the end instead of
    // once per font.
    for (Object* font : fonts)
        static_cast<Font*>(font)->ResetCachedTexture();
    ApplyToMeshes();
}
} // namespace TextRenderingPrivate

void RegisterClass_Font()
{
    using TextRenderingPrivate::Font;
    RegisterInitializeClassCallback(CLASS_Font, Font::RegisterClass, Font::InitializeClass, nullptr, Font::CleanupClass);
}

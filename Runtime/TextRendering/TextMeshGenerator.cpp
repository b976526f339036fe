/*
 * Caches generated text as ready-made meshes, so a text asked for again with equal settings is
 * laid out once. Get normalises the settings, looks for an equal entry through a hash index and,
 * on a miss, has Generate run the native generator and copy its vertices, indices, bounds and
 * cursor positions into the entry. The offset and cursor methods then answer from those stored
 * results without a new layout. A flush that arrives during generation only retires entries, and
 * the next collection, or a flush outside generation, frees them. Callers borrow entries: one not
 * fetched again through Get ages out and is deleted with its mesh.
 */
#include "Runtime/TextRendering/TextMeshGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextGenerator.h"
#include "Runtime/Utilities/LogAssert.h"

namespace TextRenderingPrivate
{
namespace
{
// Owns the cached entries. Each entry here is also in s_Index, so code that removes one must
// update both.
std::vector<TextMeshGenerator*> s_Generators;
// A font texture rebuilt while an entry is generated flushes the cache from
// inside Get: entries the caller already holds for this frame then wait here
// until the next collection instead of being freed under it.
std::vector<TextMeshGenerator*> s_Retired;
// Beside the creation-ordered list: entries by the hash of their key fields,
// each bucket in creation order, so the first equal entry of a bucket is the
// first equal entry of the list.
std::unordered_map<size_t, std::vector<TextMeshGenerator*>> s_Index;
// Above zero while a Generate call is running; Flush reads it to choose between retiring and
// deleting.
int s_Generating = 0;

void DestroyRetired()
{
    for (TextMeshGenerator* entry : s_Retired)
        delete entry;
    s_Retired.clear();
}
Font* gDefaultFont = nullptr;

Font* LoadBuiltinDefaultFont()
{
    return static_cast<Font*>(GetBuiltinResourceManager().GetResource(CLASS_Font, "Arial.ttf"));
}
TextMeshGenerator::DefaultFontLoader* s_DefaultFontLoader = &LoadBuiltinDefaultFont;

// Without a time manager the frame is 0, so entries stamped then show no age against each other.
int CurrentRenderedFrame()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    return manager != nullptr ? static_cast<TimeManager*>(manager)->GetRenderedFrameCount() : 0;
}

inline void HashMix(size_t& h, size_t value)
{
    h ^= value + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
}

// Other values hash by their bit pattern, which is enough because non-zero floats that compare
// equal have the same bits.
inline size_t FloatKey(float f)
{
    // 0 and -0 compare equal: they hash alike.
    if (f == 0.0f)
        return 0;
    UInt32 bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Takes the settings after Get has normalised them. The hash only selects a bucket and Get still
// compares every field, so a collision costs time but cannot return the wrong text. A field added
// to the comparison may be left out here, but a field hashed here must also be compared, or equal
// entries could land in different buckets.
size_t KeyHash(int fontID, const UTF16String& text, float wordWrapWidth, float tabSize, float lineSpacing, bool richText, bool pixelCorrect,
               ColorRGBA32 color, int fontSize, int fontStyle)
{
    size_t h = 1469598103934665603ull;
    for (UInt16 unit : text.text)
        h = (h ^ unit) * 1099511628211ull;
    HashMix(h, static_cast<size_t>(static_cast<UInt32>(fontID)));
    HashMix(h, FloatKey(wordWrapWidth));
    HashMix(h, FloatKey(tabSize));
    HashMix(h, FloatKey(lineSpacing));
    HashMix(h, (richText ? 1u : 0u) | (pixelCorrect ? 2u : 0u));
    HashMix(h, color.AsUInt32());
    HashMix(h, static_cast<size_t>(static_cast<UInt32>(fontSize)));
    HashMix(h, static_cast<size_t>(static_cast<UInt32>(fontStyle)));
    return h;
}

void RemoveFromIndex(TextMeshGenerator* entry, size_t hash)
{
    auto bucket = s_Index.find(hash);
    if (bucket == s_Index.end())
        return;
    std::vector<TextMeshGenerator*>& list = bucket->second;
    // std::remove keeps the order of the remaining entries, which the first-equal-entry rule
    // depends on.
    list.erase(std::remove(list.begin(), list.end(), entry), list.end());
    // Empty buckets go too, or the map would keep one key for every text that has passed through
    // the cache.
    if (list.empty())
        s_Index.erase(bucket);
}

// The column of each anchor, three to a row: anchor 7 is in the bottom row, middle column, and
// gives alignment 1.
const int kTextAnchorToAlignment[9] = {0, 1, 2, 0, 1, 2, 0, 1, 2};
} // namespace

// Null restores the built-in loader. The remembered font is forgotten but not destroyed, so the
// next GetDefaultFont call asks the new loader.
void TextMeshGenerator::SetDefaultFontLoader(DefaultFontLoader* loader)
{
    s_DefaultFontLoader = loader != nullptr ? loader : &LoadBuiltinDefaultFont;
    gDefaultFont = nullptr;
}

Font* TextMeshGenerator::GetDefaultFont()
{
    if (gDefaultFont == nullptr)
        gDefaultFont = s_DefaultFontLoader();
    return gDefaultFont;
}

TextMeshGenerator::~TextMeshGenerator()
{
    if (mesh != nullptr)
        DestroySingleObject(mesh);
}

TextMeshGenerator* TextMeshGenerator::Get(const UTF16String& text, Font* font, int anchor, int alignment, float wordWrapWidth,
                                          float tabSize, float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                          int fontSize, int fontStyle)
{
    if (font == nullptr)
    {
        font = GetDefaultFont();
        // Without any font there is no text to generate.
        if (font == nullptr)
            return nullptr;
    }
    bool overridden = false;
    // Size and style are zeroed before hashing, so requests that differ only in these overrides
    // share one entry of a non-dynamic font.
    if (!font->IsDynamic())
    {
        overridden = fontSize != 0 || fontStyle != 0;
        fontSize = 0;
        fontStyle = 0;
    }
    // Alignment 3 means that the anchor decides. It is resolved before the lookup, so anchor 4
    // with alignment 3 finds the entry made for anchor 4 with alignment 1.
    if (alignment == 3 && anchor >= 0 && anchor <= 8)
        alignment = kTextAnchorToAlignment[anchor];

    const int fontID = font->GetInstanceID();
    const int frame = CurrentRenderedFrame();
    const size_t hash = KeyHash(fontID, text, wordWrapWidth, tabSize, lineSpacing, richText, pixelCorrect, color, fontSize, fontStyle);
    auto bucket = s_Index.find(hash);
    if (bucket != s_Index.end())
        for (TextMeshGenerator* entry : bucket->second)
        {
            if (entry->fontID != fontID)
                continue;
            // Anchor 9 accepts an entry of whatever anchor and alignment, which is why neither is
            // part of the hash.
            if (anchor != 9 && (entry->anchor != anchor || entry->alignment != alignment))
                continue;
            if (!(entry->wordWrapWidth == wordWrapWidth && entry->lineSpacing == lineSpacing && entry->tabSize == tabSize))
                continue;
            if (entry->fontSize != fontSize || entry->fontStyle != fontStyle || entry->richText != richText ||
                entry->pixelCorrect != pixelCorrect || !(entry->color == color))
                continue;
            // Equal lengths are checked first so that memcmp stays within both buffers; empty
            // texts skip it because their data pointer may be null.
            if (entry->text.length() != text.length() ||
                (text.length() != 0 && std::memcmp(entry->text.data(), text.data(), sizeof(UInt16) * text.text.size()) != 0))
                continue;
            entry->lastUsedFrame = frame;
            return entry;
        }

    // Given only on a miss, so a text drawn every frame from the cache does not repeat the
    // warning.
    if (overridden)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    TextMeshGenerator* entry = new TextMeshGenerator();
    entry->fontID = fontID;
    entry->anchor = anchor == 9 ? 0 : anchor;
    entry->alignment = alignment;
    entry->pixelCorrect = pixelCorrect;
    entry->wordWrapWidth = wordWrapWidth;
    entry->lineSpacing = lineSpacing;
    entry->tabSize = tabSize;
    entry->richText = richText;
    entry->fontSize = fontSize;
    entry->fontStyle = fontStyle;
    entry->color = color;
    entry->text = text;
    // The new entry joins the lists only after Generate returns. A flush from inside Generate
    // therefore retires the older entries but leaves this one alone.
    ++s_Generating;
    entry->Generate();
    --s_Generating;
    entry->lastUsedFrame = frame;
    entry->m_KeyHash = hash;
    s_Generators.push_back(entry);
    // The bucket is looked up afresh because a flush during Generate clears the index and would
    // leave the earlier iterator invalid.
    s_Index[hash].push_back(entry);
    return entry;
}

void TextMeshGenerator::Generate()
{
    // If the ID no longer leads to a font, the entry stays without a mesh, with zero bounds and no
    // cursor positions, and is cached like that.
    Font* font = dynamic_pptr_cast<Font*>(PPtr<Object>(fontID));
    if (font == nullptr)
        return;
    dynamic_array<UI::UIVertex> vertices(kMemTempAlloc);
    // Bounded because converting NaN, infinity or a value beyond int's range to int is undefined.
    // The cast below drops fractions: 4.5 becomes 4.
    const float tab = std::isfinite(tabSize) ? std::clamp(tabSize, -1e6f, 1e6f) : 0.0f;
    NativeTextGenerator generator(text, font, color, fontSize, Vector2f(wordWrapWidth, 3.4028235e38f), richText, fontStyle, lineSpacing,
                                  alignment, static_cast<int>(tab), pixelCorrect, 1.0f, true, false, &vertices);
    generator.Setup();
    generator.ProcessString();
    bounds = generator.GetBounds();

    if (mesh == nullptr)
    {
        // The mesh belongs to this entry, whose destructor destroys it.
        mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        if (mesh == nullptr)
            return;
        mesh->Reset();
        mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
        mesh->SetHideFlags(61);
        mesh->SetUploadBufferLabel(kGfxBufferLabelInternal);
    }
    else
        mesh->Clear(true);

    const uint32_t count = static_cast<uint32_t>(vertices.size());
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    mesh->ResizeVertices(count, channels);
    std::vector<Vector3f> positions(count);
    std::vector<ColorRGBA32> colors(count);
    std::vector<Vector2f> uvs(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        positions[i] = vertices[i].position;
        colors[i] = vertices[i].color;
        uvs[i] = vertices[i].uv0;
    }
    mesh->SetVertices(positions.data(), count);
    mesh->SetUv(0, uvs.data(), count);
    // The generator wrote the colours in the device's byte order already:
    // store the bytes as they are.
    VertexData& data = mesh->GetWritableVertexData();
    // Written through the channel pointer, since the vertex data may be interleaved: with a stride
    // of 24, the colour of vertex 2 lies 48 bytes after the first.
    if (uint8_t* out = data.GetChannelDataPtr(kShaderChannelColor))
    {
        const uint32_t stride = data.GetChannelStride(kShaderChannelColor);
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(out + i * stride, &colors[i], 4);
    }
    // Records which byte order the copied colours are in, matching the swizzle setting of the
    // device.
    mesh->SetColorsInDeviceOrder(gGraphicsCaps.needsVertexColorSwizzle);

    const int materials = generator.GetMaterialCount();
    // One submesh per material slot. A slot without indices keeps its empty submesh, so submesh
    // numbers go on matching slot numbers.
    mesh->SetSubMeshCount(static_cast<uint32_t>(materials));
    for (int slot = 0; slot < materials; ++slot)
    {
        const dynamic_array<UInt16>& list = generator.m_Indices[slot];
        if (!list.empty())
            mesh->SetIndicesComplex(list.data(), static_cast<uint32_t>(list.size()), static_cast<uint32_t>(slot), kPrimitiveTriangles, 1);
    }
    // The text is flat, so the box has no depth. Bounds with x 0 and width 10 give centre 5 and
    // extent 5.
    AABB box;
    box.SetCenterAndExtent(Vector3f(bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f, 0.0f),
                           Vector3f(bounds.width * 0.5f, bounds.height * 0.5f, 0.0f));
    mesh->SetLocalAABB(box);
    mesh->SetChannelsDirty(mesh->GetAvailableChannels(), true);
    // Copied because the generator is local and ends with this call.
    cursorPositions = generator.m_CursorPositions;
}

// Gives the shift from text space into the rectangle. The text's height is subtracted for the
// middle and bottom rows, but its width never is: x is simply the left edge, middle or right edge.
// With y 10, height 100 and a text 20 high, the rows start at 10, 50 and 90.
Vector2f TextMeshGenerator::GetTextOffset(const RectT<float>& rect) const
{
    const float h = bounds.height;
    float x = 0.0f, y = 0.0f;
    switch (anchor)
    {
    case 0:
    case 3:
    case 6:
        x = rect.x;
        break;
    case 1:
    case 4:
        x = rect.x + rect.width * 0.5f;
        break;
    case 7:
        x = (rect.width + rect.x + rect.x) * 0.5f;
        break;
    case 2:
    case 5:
    case 8:
        x = rect.x + rect.width;
        break;
    default:
        return Vector2f(0, 0);
    }
    if (anchor <= 2)
        y = rect.y;
    else if (anchor <= 5)
        y = (rect.height + rect.y + rect.y - h) * 0.5f;
    else
        y = rect.y + rect.height - h;
    if (pixelCorrect)
    {
        // Rounds to the nearest whole unit with halves going up: 2.5 becomes 3 and -2.5 becomes
        // -2.
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    return Vector2f(x, y);
}

Vector2f TextMeshGenerator::GetCursorPosition(const RectT<float>& rect, int index) const
{
    if (cursorPositions.empty())
        return GetTextOffset(rect);
    index = std::clamp(index, 0, std::min(text.length(), static_cast<int>(NativeTextGenerator::kMaxCharacters)));
    // The generator may have stored fewer positions than the text has units, so the last stored
    // one answers for the rest.
    index = std::min(index, static_cast<int>(cursorPositions.size()) - 1);
    return cursorPositions[index] + GetTextOffset(rect);
}

// Binary search over the cursor positions, which must run in reading order: y growing from row to
// row, x growing within a row. With cursors at x 0, 10 and 20 on one row, a point at 14 gives
// index 1 and one at 16 gives index 2, as the border lies halfway at 15.
int TextMeshGenerator::GetCursorIndexAtPosition(const RectT<float>& rect, const Vector2f& point) const
{
    const int n = static_cast<int>(cursorPositions.size()) - 1;
    if (n < 0)
        return 0;
    const Vector2f offset = GetTextOffset(rect);
    const float px = point.x - offset.x, py = point.y - offset.y;
    Font* font = dynamic_pptr_cast<Font*>(PPtr<Object>(fontID));
    float L = 0.0f;
    if (font != nullptr)
    {
        // Scales the font's line spacing to the requested size: spacing 15 at font size 13 becomes
        // 30 at size 26. If the font is gone, L stays 0 and rows have no height to hit.
        L = (fontSize != 0 && font->m_FontSize != 0) ? fontSize * font->m_LineSpacing / font->m_FontSize : font->m_LineSpacing;
        L = PixelCorrectRound(L, pixelCorrect);
    }
    int lo = 0, hi = n;
    while (lo <= hi)
    {
        const int mid = (lo + hi) / 2;
        const Vector2f c = cursorPositions[mid];
        if (c.y <= py - L)
            lo = mid + 1;
        else if (py < c.y)
            hi = mid - 1;
        else
        {
            // At the end of a row the far value stands in for the next cursor, so a point somewhat
            // right of the row picks its last cursor instead of moving on to the next row.
            const float nx = mid < n && cursorPositions[mid + 1].y == c.y ? cursorPositions[mid + 1].x : (mid == n ? c.x : 10000.0f);
            if (px > (c.x + nx) * 0.5f)
            {
                lo = mid + 1;
                continue;
            }
            const float pxPrev = mid > 0 && cursorPositions[mid - 1].y == c.y ? cursorPositions[mid - 1].x : (mid == 0 ? c.x : -10000.0f);
            if (px >= (c.x + pxPrev) * 0.5f)
                return mid;
            hi = mid - 1;
        }
    }
    // No cursor matched, so the last one before the point is taken: 0 for a point above the text,
    // n for one below it.
    return std::max(hi, 0);
}

void TextMeshGenerator::GarbageCollect()
{
    DestroyRetired();
    const int frame = CurrentRenderedFrame();
    // Runs backwards so that erasing an entry does not shift those still to be visited. An entry
    // last used in frame 10 survives frame 15 and goes in frame 16.
    for (size_t i = s_Generators.size(); i-- > 0;)
    {
        if (frame - s_Generators[i]->lastUsedFrame > 5)
        {
            // Must come before the delete, since the hash is read from the entry.
            RemoveFromIndex(s_Generators[i], s_Generators[i]->m_KeyHash);
            delete s_Generators[i];
            s_Generators.erase(s_Generators.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void TextMeshGenerator::Flush()
{
    // Callers further up the stack may still hold these entries, so they leave the cache at once
    // but keep their memory for now.
    if (s_Generating > 0)
    {
        s_Retired.insert(s_Retired.end(), s_Generators.begin(), s_Generators.end());
        s_Generators.clear();
        s_Index.clear();
        return;
    }
    DestroyRetired();
    for (size_t i = s_Generators.size(); i-- > 0;)
        delete s_Generators[i];
    s_Generators.clear();
    s_Index.clear();
}

int TextMeshGenerator::GetCacheSize()
{
    return static_cast<int>(s_Generators.size());
}
} // namespace TextRenderingPrivate

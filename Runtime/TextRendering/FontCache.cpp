// The dynamic glyph cache: glyphs rasterised on demand are packed into
// squares of side S of the font's Alpha 8 texture, uploaded one rectangle at
// a time (or into the CPU copy, uploaded once per call), and entered in the
// glyph tables. A full texture is rebuilt with the characters in use this
// frame, first at its size, then doubled up to the texture limit.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontFreeType.h"
#include "Runtime/Utilities/LogAssert.h"

namespace TextRenderingPrivate
{
namespace
{
bool s_DeviceCanUpdateTextureRect = true;
int recursionDepth = 0;

// The smallest power of two not below v (0 for 0).
long long NextPowerOfTwo(long long v)
{
    if (v <= 0)
        return 0;
    long long p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// Spacing and padding come from data: kept to what a texture can hold.
int ClampCellMargin(int value)
{
    return std::clamp(value, 0, 255);
}

Texture2D* GetCacheTexture(const PPtr<Texture>& texture)
{
    const int id = texture.GetInstanceID();
    if (id == 0 || !IsObjectAvailable(id))
        return nullptr;
    return dynamic_pptr_cast<Texture2D*>(PPtr<Object>(id));
}

TextureColorSpace UploadColorSpace(const Texture2D& texture)
{
    return Kromel::GetShaderColorSpace() == kLinearColorSpace ? texture.GetStoredColorSpace() : kTexColorSpaceLinear;
}
// rows rows of n bytes, kBlock <= n <= 2 * kBlock, each as two overlapping
// blocks of kBlock bytes (one load and one store each).
template <size_t kBlock> void CopyRowsAsTwoBlocks(UInt8* dst, size_t stride, const UInt8* src, size_t n, size_t rows)
{
    for (size_t r = 0; r < rows; ++r, dst += stride, src += n)
    {
        UInt8 head[kBlock], tail[kBlock];
        std::memcpy(head, src, kBlock);
        std::memcpy(tail, src + n - kBlock, kBlock);
        std::memcpy(dst, head, kBlock);
        std::memcpy(dst + n - kBlock, tail, kBlock);
    }
}

// rows rows of n bytes from src (n apart) to dst (stride apart). Glyph rows
// are short: up to 32 bytes each is moved by two overlapping loads and
// stores instead of a call, the width's case chosen once per glyph.
void CopyGlyphRows(UInt8* dst, size_t stride, const UInt8* src, size_t n, size_t rows)
{
    if (n >= 16 && n <= 32)
        CopyRowsAsTwoBlocks<16>(dst, stride, src, n, rows);
    else if (n >= 8 && n < 16)
        CopyRowsAsTwoBlocks<8>(dst, stride, src, n, rows);
    else if (n >= 4 && n < 8)
        CopyRowsAsTwoBlocks<4>(dst, stride, src, n, rows);
    else if (n < 4)
    {
        for (size_t r = 0; r < rows; ++r, dst += stride, src += n)
            for (size_t i = 0; i < n; ++i)
                dst[i] = src[i];
    }
    else
    {
        for (size_t r = 0; r < rows; ++r, dst += stride, src += n)
            std::memcpy(dst, src, n);
    }
}

// The candidates' order (Font::TexturePosition::operator<) as one number:
// x + y, then x, each with its sign bit flipped to order as unsigned.
inline uint64_t TexturePositionKey(const Font::TexturePosition& p)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(p.x + p.y) ^ 0x80000000u) << 32) | (static_cast<uint32_t>(p.x) ^ 0x80000000u);
}
} // namespace

// The first of count sorted candidates not before position, halving without
// branches on the comparisons (they follow no pattern).
size_t LowerTexturePosition(const Font::TexturePosition* positions, size_t count, const Font::TexturePosition& position)
{
    if (count == 0)
        return 0;
    const uint64_t key = TexturePositionKey(position);
    const Font::TexturePosition* base = positions;
    while (count > 1)
    {
        const size_t half = count / 2;
        base += TexturePositionKey(base[half]) < key ? half : 0;
        count -= half;
    }
    return static_cast<size_t>(base - positions) + (TexturePositionKey(*base) < key ? 1 : 0);
}

size_t LowerTexturePositionNear(const Font::TexturePosition* positions, size_t count, const Font::TexturePosition& position, size_t hint)
{
    if (count == 0)
        return 0;
    hint = std::min(hint, count - 1);
    const uint64_t key = TexturePositionKey(position);
    size_t lo = 0, hi = count;
    if (TexturePositionKey(positions[hint]) < key)
    {
        // Right of the hint: steps of 1, 2, 4 ... until one is not before.
        lo = hint + 1;
        for (size_t step = 1; lo < count; step *= 2)
        {
            const size_t probe = std::min(count - 1, lo + step - 1);
            if (!(TexturePositionKey(positions[probe]) < key))
            {
                hi = probe;
                break;
            }
            lo = probe + 1;
        }
    }
    else
    {
        // At or left of the hint.
        hi = hint;
        for (size_t step = 1; hi > 0; step *= 2)
        {
            const size_t probe = hi > step ? hi - step : 0;
            if (TexturePositionKey(positions[probe]) < key)
            {
                lo = probe + 1;
                break;
            }
            hi = probe;
        }
    }
    return lo + LowerTexturePosition(positions + lo, hi - lo, position);
}

void SetDeviceCanUpdateTextureRect(bool value)
{
    s_DeviceCanUpdateTextureRect = value;
}

bool DeviceCanUpdateTextureRect()
{
    return s_DeviceCanUpdateTextureRect;
}

int Font::GetTextureSizeLimit()
{
    const int device = gGraphicsCaps.maxTextureSize;
    return device > 0 ? std::min<int>(device, kTextureSizeLimit) : kTextureSizeLimit;
}

void Font::ResetPackingData()
{
    m_IntRects.clear();
    // Set up again at the square's side by the next search.
    m_PackingMask.Reset(0);
    m_TexturePositions.clear();
    m_TexturePositions.insert(TexturePosition{0, 0});
    m_TexturePositionCursor = 0;
}

bool Font::IsRectFree(const IntRect& r) const
{
    const long long side = m_PackingSquareSide;
    if (r.x < 0 || r.y < 0 || static_cast<long long>(r.x) + r.width > side || static_cast<long long>(r.y) + r.height > side)
        return false;
    for (const IntRect& b : m_IntRects)
    {
        if (r.x < b.x + b.width && r.y < b.y + b.height && b.x < r.x + r.width && b.y < r.y + r.height)
            return false;
    }
    return true;
}

void Font::GrowTexture(int maxSize)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    const long long wanted = std::max<long long>(m_PackingSquareSide, NextPowerOfTwo(4LL * std::max(maxSize, 0)));
    m_PackingSquareSide = static_cast<unsigned>(std::min<long long>(m_TexWidth, wanted));
}

UInt16* Font::CollectAllUsedCharacters(const UInt16* text, int& length, int*& sizes, unsigned*& styles) const
{
    const int frame = RenderedFrameCount();
    std::vector<const CharacterInfo*> used;
    for (const CharacterInfo& info : m_AsciiCharacterRects)
        if (info.index != 0xffffffffu && info.lastUsedInFrame == frame)
            used.push_back(&info);
    for (const CharacterInfo* info : m_UnicodeCharacterRects.Sorted())
        if (info->lastUsedInFrame == frame)
            used.push_back(info);
    const int total = length + static_cast<int>(used.size());
    UInt16* chars = new UInt16[static_cast<size_t>(std::max(total, 1))];
    sizes = new int[static_cast<size_t>(std::max(total, 1))];
    styles = new unsigned[static_cast<size_t>(std::max(total, 1))];
    for (int i = 0; i < length; ++i)
    {
        chars[i] = text[i];
        sizes[i] = -1;
        styles[i] = 0;
    }
    for (size_t k = 0; k < used.size(); ++k)
    {
        const size_t i = static_cast<size_t>(length) + k;
        chars[i] = static_cast<UInt16>(used[k]->index);
        sizes[i] = used[k]->size;
        styles[i] = used[k]->style;
    }
    length = total;
    return chars;
}

bool Font::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    m_CharacterRects.clear();
    CacheRects();

    const unsigned limit = static_cast<unsigned>(GetTextureSizeLimit());
    if (m_TexWidth > limit || m_TexHeight > limit)
    {
        ErrorString("Failed to generate dynamic font texture, because all the needed characters do not fit onto a single texture. Try "
                    "using less text or a smaller font size.");
        m_TexWidth = limit;
        m_TexHeight = limit;
        return false;
    }
    Texture2D* texture = GetCacheTexture(m_Texture);
    if (texture == nullptr)
        return false;
    const bool device = DeviceCanUpdateTextureRect();
    if (device)
    {
        texture->SetIsReadable(false);
        texture->SetIsUnreloadable(true);
    }
    else
        texture->SetIsReadable(true);

    const int width = static_cast<int>(m_TexWidth), height = static_cast<int>(m_TexHeight);
    // A device-only texture keeps no CPU copy (nor its format) once uploaded.
    const bool alpha8 = texture->GetTextureFormat() == kTexFormatAlpha8;
    const bool usable = device ? !texture->HasTextureData() || alpha8 : texture->HasTextureData() && alpha8;
    if (!(texture->GetDataWidth() == width && texture->GetDataHeight() == height && texture->IsUploaded() && usable))
    {
        if (!texture->InitTexture(width, height, kTexFormatAlpha8, 0, 1, 0))
            return false;
        texture->UpdateImageData();
    }

    if (device)
    {
        std::vector<UInt8> zeros(static_cast<size_t>(width) * height, 0);
        GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), zeros.data(), static_cast<int>(zeros.size()), 0, 0, 0, width, height,
                                              kTexFormatAlpha8, UploadColorSpace(*texture));
    }
    else
    {
        // The CPU image is cleared where it lies (what blitting a zeroed
        // image of the texture's size over it leaves).
        ImageReference image;
        if (texture->GetWriteImageReference(&image, 0, 0) && image.GetFormat() == kTexFormatAlpha8)
        {
            const int rows = std::min(height, image.GetHeight());
            const size_t bytes = static_cast<size_t>(std::min(width, image.GetWidth()));
            for (int row = 0; row < rows; ++row)
                std::memset(image.GetRowPtr(row), 0, bytes);
        }
        texture->UpdateImageData();
    }

    ResetPackingData();
    m_PackingSquareNumber = 0;
    const long long wanted = std::max<long long>(m_PackingSquareSide, NextPowerOfTwo(8LL * std::max(m_FontSize, 0)));
    m_PackingSquareSide = static_cast<unsigned>(std::min<long long>(m_TexWidth, wanted));
    return true;
}

// One walk of the candidates from the cursor (or the first candidate). The
// placed rectangles are looked up through the square's coverage mask: the
// same cells IsRectFree and a pixel-by-pixel slide would find, without
// visiting every placed rectangle for each candidate.
bool Font::FindCellPosition(int cellWidth, int cellHeight, int& x, int& y)
{
    const int side = static_cast<int>(std::min<unsigned>(m_PackingSquareSide, kTextureSizeLimit));
    if (m_PackingMask.GetSide() != side || m_PackingMask.GetMarkedCount() != m_IntRects.size())
    {
        m_PackingMask.Reset(side);
        for (const IntRect& b : m_IntRects)
            m_PackingMask.Mark(b.x, b.y, b.width, b.height);
    }
    if (cellWidth < 0 || cellHeight < 0 || cellWidth > side || cellHeight > side)
        return false;
    for (size_t k = m_TexturePositionCursor; k < m_TexturePositions.size(); ++k)
    {
        const auto it = m_TexturePositions.begin() + static_cast<ptrdiff_t>(k);
        IntRect r = {it->x, it->y, cellWidth, cellHeight};
        if (r.x < 0 || r.y < 0 || r.x > side - cellWidth || r.y > side - cellHeight ||
            m_PackingMask.AnyCovered(r.x, r.y, r.width, r.height))
            continue;
        // Slide left, then up, while the cell stays free (never onto 0): a
        // free cell moving left stops at the right edge of the nearest
        // placed rectangle beside it, or at 1.
        if (r.x > 1)
            r.x = std::min(r.x, std::max(1, m_PackingMask.RightEdgeLeftOf(r.x, r.y, r.height)));
        if (r.y > 1)
            r.y = std::min(r.y, std::max(1, m_PackingMask.BottomEdgeAbove(r.x, r.width, r.y)));
        m_IntRects.push_back(r);
        m_PackingMask.Mark(r.x, r.y, r.width, r.height);
        // The chosen candidate goes, the cursor to the one after it (which
        // takes its place), and the candidates right of and below the cell
        // come in, each keeping the cursor on its candidate. The first new
        // one takes the chosen one's slot, the candidates between them
        // moving up by one.
        ReplaceTexturePosition(k, TexturePosition{r.x + r.width, r.y});
        InsertTexturePosition(TexturePosition{r.x, r.y + r.height}, k);
        x = r.x;
        y = r.y;
        return true;
    }
    return false;
}

void Font::InsertTexturePosition(const TexturePosition& position, size_t hint)
{
    auto& positions = m_TexturePositions.get_vector();
    const size_t at = LowerTexturePositionNear(positions.data(), positions.size(), position, hint);
    if (at < positions.size() && positions[at] == position)
        return;
    positions.insert(positions.begin() + static_cast<ptrdiff_t>(at), position);
    if (at <= m_TexturePositionCursor)
        ++m_TexturePositionCursor;
}

void Font::ReplaceTexturePosition(size_t chosen, const TexturePosition& position)
{
    auto& positions = m_TexturePositions.get_vector();
    const size_t count = positions.size();
    // Where the new one goes among the others (the chosen one left out).
    size_t at = LowerTexturePositionNear(positions.data(), count, position, chosen);
    const size_t same = at < chosen ? at : (at == chosen ? chosen + 1 : at);
    if (same < count && positions[same] == position)
    {
        positions.erase(positions.begin() + static_cast<ptrdiff_t>(chosen));
        m_TexturePositionCursor = chosen;
        return;
    }
    TexturePosition* data = positions.data();
    if (at <= chosen)
        std::move_backward(data + at, data + chosen, data + chosen + 1);
    else
    {
        --at;
        std::move(data + chosen + 1, data + at + 1, data + chosen);
    }
    data[at] = position;
    m_TexturePositionCursor = at <= chosen ? chosen + 1 : chosen;
}

bool Font::AddCharacterToTexture(unsigned code, int size, unsigned style)
{
    GlyphTarget target;
    target.texture = GetCacheTexture(m_Texture);
    return AddCharacterToTexture(code, size, style, target);
}

bool Font::AddCharacterToTexture(unsigned code, int size, unsigned style, GlyphTarget& target)
{
    unsigned glyphWidth = 0, glyphHeight = 0, glyphPitch = 0;
    Rectf vert(0, 0, 0, 0);
    float advance = 0.0f;
    // Held until the pixels are copied: they may be FreeType's own.
    std::lock_guard<std::recursive_mutex> lock(GetFreeTypeLock());
    const UInt8* bitmap = RasteriseCharacterLocked(glyphWidth, glyphHeight, glyphPitch, vert, advance, code, size, style | m_DefaultStyle);
    // Copied: the pixel loops below keep them in registers (a byte store may
    // alias anything whose address was taken).
    unsigned width = glyphWidth, height = glyphHeight, pitch = glyphPitch;
    if (bitmap == nullptr && width * height != 0)
    {
        width = height = 0;
        advance = 0.0f;
    }

    // The turned or tightened copy, kept between glyphs.
    static std::vector<UInt8> stored;
    bool flipped = false;
    if (bitmap != nullptr)
    {
        if (width > height)
        {
            // Stored turned: source (x, y) goes to column height-1-y, row width-1-x.
            stored.resize(static_cast<size_t>(width) * height);
            const size_t w = width, h = height, p = pitch;
            UInt8* const out = stored.data();
            for (size_t y = 0; y < h; ++y)
            {
                const UInt8* source = bitmap + y * p;
                UInt8* column = out + (w - 1) * h + (h - 1 - y);
                for (size_t x = 0; x < w; ++x, column -= h)
                    *column = source[x];
            }
            std::swap(width, height);
            pitch = width;
            flipped = true;
            bitmap = stored.data();
        }
        else if (pitch > width)
        {
            stored.resize(static_cast<size_t>(width) * height);
            for (unsigned y = 0; y < height; ++y)
                std::memcpy(stored.data() + static_cast<size_t>(y) * width, bitmap + static_cast<size_t>(y) * pitch, width);
            pitch = width;
            bitmap = stored.data();
        }
    }

    const int padding = ClampCellMargin(m_CharacterPadding);
    const int spacing = ClampCellMargin(m_CharacterSpacing);
    vert.x -= padding;
    vert.y += padding;
    vert.width += 2 * padding;
    vert.height -= 2 * padding;
    const int cellWidth = spacing + static_cast<int>(width) + 2 * padding;
    const int cellHeight = spacing + static_cast<int>(height) + 2 * padding;

    int x = 0, y = 0;
    for (;;)
    {
        const bool fromFirst = m_TexturePositionCursor == 0;
        if (FindCellPosition(cellWidth, cellHeight, x, y))
            break;
        if (!fromFirst)
        {
            m_TexturePositionCursor = 0;
            if (FindCellPosition(cellWidth, cellHeight, x, y))
                break;
        }
        const unsigned side = std::max(m_PackingSquareSide, 1u);
        const unsigned long long squares = static_cast<unsigned long long>(m_TexWidth / side) * (m_TexHeight / side);
        if (m_PackingSquareNumber + 1ULL >= squares)
            return false;
        ++m_PackingSquareNumber;
        ResetPackingData();
    }

    const unsigned side = std::max(m_PackingSquareSide, 1u);
    const unsigned origin = m_PackingSquareNumber * side;
    const int tx = static_cast<int>(origin % m_TexWidth) + x;
    const int ty = static_cast<int>((origin / m_TexWidth) * side) + y;

    Texture2D* texture = target.texture;
    if (bitmap != nullptr && texture != nullptr && tx + padding + static_cast<int>(pitch) <= texture->GetDataWidth() &&
        ty + padding + static_cast<int>(height) <= texture->GetDataHeight())
    {
        if (DeviceCanUpdateTextureRect())
            GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), bitmap, static_cast<int>(pitch * height), 0, tx + padding,
                                                  ty + padding, static_cast<int>(pitch), static_cast<int>(height), kTexFormatAlpha8,
                                                  UploadColorSpace(*texture));
        else
        {
            if (!target.imageLookedUp)
            {
                target.imageLookedUp = true;
                ImageReference image;
                if (texture->GetWriteImageReference(&image, 0, 0) && image.GetFormat() == kTexFormatAlpha8)
                {
                    target.pixels = image.GetImageData();
                    target.width = image.GetWidth();
                    target.height = image.GetHeight();
                    target.rowBytes = static_cast<size_t>(image.GetRowBytes());
                }
            }
            // Rows straight into the CPU image (checked inside it above).
            if (target.pixels != nullptr && tx + padding + static_cast<int>(pitch) <= target.width &&
                ty + padding + static_cast<int>(height) <= target.height)
            {
                const size_t rowBytes = target.rowBytes;
                CopyGlyphRows(target.pixels + static_cast<size_t>(ty + padding) * rowBytes + static_cast<size_t>(tx + padding), rowBytes,
                              bitmap, pitch, height);
            }
        }
    }

    const float texWidth = static_cast<float>(m_TexWidth), texHeight = static_cast<float>(m_TexHeight);
    const Rectf uv(tx / texWidth, (ty + static_cast<float>(height) + 2 * padding) / texHeight,
                   (static_cast<float>(width) + 2 * padding) / texWidth, -(static_cast<float>(height) + 2 * padding) / texHeight);
    AddCharacterInfoEntry(uv, vert, advance, static_cast<int>(code), flipped, size, style);
    return true;
}

bool Font::CacheFontForText(const UInt16* text, int length, int size, unsigned style, const std::vector<TextFormatChange>& changes)
{
    if (!IsDynamic())
        return true;
    // A failed growth leaves the recorded size at the limit while the
    // texture keeps its old size: set it up again before packing.
    Texture2D* texture = GetCacheTexture(m_Texture);
    if (texture == nullptr || texture->GetDataWidth() != static_cast<int>(m_TexWidth) ||
        texture->GetDataHeight() != static_cast<int>(m_TexHeight))
    {
        if (!ResetCachedTexture())
            return false;
    }

    const int limit = GetTextureSizeLimit();
    const UInt16* chars = text;
    std::unique_ptr<UInt16[]> collected;
    std::unique_ptr<int[]> collectedSizes;
    std::unique_ptr<unsigned[]> collectedStyles;
    int maxSize = 0;
    bool added = false;

    bool restart = true;
    std::unordered_set<uint64_t> enteredEmpty;
    while (restart)
    {
        restart = false;
        enteredEmpty.clear();
        // A rebuild may give the texture a new image: looked up again.
        GlyphTarget target;
        target.texture = GetCacheTexture(m_Texture);
        TextFormat base;
        base.style = static_cast<int>(style);
        base.color = ColorRGBA32(255, 255, 255, 255);
        base.size = size;
        base.material = 0;
        FormatStack stack(base);
        size_t nextChange = 0;
        for (int i = 0; i < length;)
        {
            while (nextChange < changes.size() && i >= changes[nextChange].startPosition)
            {
                stack.PushFormat(changes[nextChange]);
                i += std::max(changes[nextChange].skipLength, 0);
                ++nextChange;
            }
            if (i >= length)
                break;
            int charSize = stack.Current().size;
            unsigned charStyle = static_cast<unsigned>(stack.Current().style);
            if (collectedSizes && collectedSizes[i] != -1)
            {
                charSize = collectedSizes[i];
                charStyle = collectedStyles[i];
            }
            if (charSize == 0)
                charSize = m_FontSize;
            maxSize = std::max(maxSize, std::clamp(charSize, 0, limit));
            const unsigned code = chars[i];
            // A code the faces lack is entered with advance 0 and still counts
            // as absent: one entry per text is enough (every repeat would take
            // another cell, and a long run of it filled the texture).
            const uint64_t key =
                (static_cast<uint64_t>(code) << 40) ^ (static_cast<uint64_t>(static_cast<uint32_t>(charSize)) << 8) ^ charStyle;
            if (!HasCharacterDynamic(code) || HasCharacterInTexture(code, charSize, charStyle) || enteredEmpty.count(key) != 0)
            {
                ++i;
                continue;
            }
            if (AddCharacterToTexture(code, charSize, charStyle, target))
            {
                if (!HasCharacterInTexture(code, charSize, charStyle))
                    enteredEmpty.insert(key);
                added = true;
                ++i;
                continue;
            }
            // Full: rebuild with what is in use, growing when that is most of the cache.
            if (!collected)
            {
                int* sizes = nullptr;
                unsigned* styles = nullptr;
                collected.reset(CollectAllUsedCharacters(text, length, sizes, styles));
                collectedSizes.reset(sizes);
                collectedStyles.reset(styles);
                chars = collected.get();
                if (static_cast<double>(length) > 0.8 * static_cast<double>(m_CharacterRects.size()))
                    GrowTexture(maxSize);
            }
            else
                GrowTexture(maxSize);
            if (!ResetCachedTexture())
                return false;
            restart = true;
            break;
        }
    }

    if (added && !DeviceCanUpdateTextureRect())
    {
        if (Texture2D* target = GetCacheTexture(m_Texture))
            target->UpdateImageData();
    }
    if (collected)
    {
        collected.reset();
        ++recursionDepth;
        ApplyToMeshes();
        --recursionDepth;
        if (recursionDepth == 0)
            InvokeFontTextureRebuiltCallback();
    }
    return true;
}
} // namespace TextRenderingPrivate

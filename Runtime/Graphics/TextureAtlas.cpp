/*
 * Packs many textures into one atlas and reports where each one landed. Node is a binary tree of
 * rectangles: Insert splits free leaves until one fits closely and marks it as taken.
 * PackTextureAtlas retries with larger atlases, then with smaller textures, and fills the result
 * by copying compressed blocks or blitting pixels. PackTextureAtlasSimple wraps it to merge
 * repeated textures and to upload; PackAtlases uses the same tree for bare sizes, spread over as
 * many atlases as needed. Deleting a root frees its whole tree, so positions are read out first.
 */
#include "Runtime/Graphics/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"

using TextureAtlasPacking::Node;

namespace
{
int AtlasRoundUp4(int value)
{
    return (value + 3) & ~3;
}

// Gives the smallest power of two not below value: 5 gives 8, 0 gives 1. The cap at 1 << 30 stops
// the shift before an int overflows.
int AtlasPowerOfTwo(int value)
{
    int power = 1;
    while (power < value && power < (1 << 30))
        power <<= 1;
    return power;
}
} // namespace

Node::~Node()
{
    delete left;
    delete right;
}

// Returns the node that holds the rectangle, or null. A 16 x 16 rectangle put into an empty 64 x
// 64 root without padding first splits off a 64 x 16 strip, then a 16 x 16 cell inside it, which
// is taken at (0, 0). The next one of that size lands at (16, 0).
Node* Node::Insert(float w, float h, float p, bool alignTo4)
{
    // A child is at most half a texel larger than its parent (a fit within
    // the padding): what the parent cannot hold with that margin, no child
    // can (this cuts the walk through full atlases short).
    if (left != nullptr)
    {
        if (w > width - p + 1.0f || h > height - p + 1.0f)
            return nullptr;
        if (Node* placed = left->Insert(w, h, p, alignTo4))
            return placed;
        return right->Insert(w, h, p, alignTo4);
    }
    if (taken)
        return nullptr;
    if (w > width - p + 0.5f || h > height - p + 0.5f)
        return nullptr;
    int sw = static_cast<int>(w + p);
    int sh = static_cast<int>(h + p);
    if (alignTo4)
    {
        // Rounding the split offsets up keeps node origins on multiples of 4, where compressed
        // blocks start: w = 16 with p = 2 gives 18, so the right child begins 20 further on.
        sw = AtlasRoundUp4(sw);
        sh = AtlasRoundUp4(sh);
    }
    const float dw = width - w;
    const float dh = height - h;
    // A leftover of up to two paddings both ways stays with the node instead of being split off,
    // so a taken node can be larger than w + p.
    if (2.0f * p >= dw && 2.0f * p >= dh)
    {
        taken = true;
        return this;
    }
    if (alignTo4 && dw < 4.0f && dh < 4.0f)
    {
        taken = true;
        return this;
    }
    // The cut goes across the direction with more room to spare, which keeps the larger remainder
    // in one piece. The left child matches the rectangle plus padding in that direction, so the
    // insert that follows goes into it.
    if (dw > dh)
    {
        left = new Node(x, y, w + p, height);
        right = new Node(x + sw, y, width - sw, height);
    }
    else
    {
        left = new Node(x, y, width, h + p);
        right = new Node(x, y + sh, width, height - sh);
    }
    return left->Insert(w, h, p, alignTo4);
}

namespace
{
// The compressed textures' blocks copied into the atlas level by level, as
// far as a texture's place stays on block boundaries (DXT1 into a DXT5 atlas
// made DXT5).
void CopyBlocksIntoAtlas(const SharedTextureData* atlasData, TextureFormat atlasFormat, int width, int height, int atlasLevels,
                         Texture2D** textures, const std::vector<int>& order, const std::vector<Node*>& nodes)
{
    const int blockBytes = atlasFormat == kTexFormatDXT1 ? 8 : 16;
    for (int index : order)
    {
        Texture2D& texture = *textures[index];
        // A texture without data is logged and skipped: its place stays zero, and the packing
        // still succeeds.
        if (!texture.HasTextureData())
        {
            ErrorString(Format("Could not read texture data for texture '%s'. Make sure that Read/Write access is enabled in the texture "
                               "importer advanced settings\n",
                               texture.GetName()));
            continue;
        }
        const int levels = std::min(texture.CountDataMipmaps(), atlasLevels);
        int x = static_cast<int>(nodes[index]->x), y = static_cast<int>(nodes[index]->y);
        int nodeWidth = static_cast<int>(nodes[index]->width), nodeHeight = static_cast<int>(nodes[index]->height);
        int inWidth = texture.GetDataWidth(), inHeight = texture.GetDataHeight();
        int levelWidth = width, levelHeight = height;
        for (int level = 0; level < levels; ++level)
        {
            // Positions count in blocks: x = 8, y = 4 in a DXT1 level 64 wide is block 1 * 16 + 2
            // = 18, at byte 144 of the level.
            uint8_t* destination = atlasData->GetData() + CalculateMipMapOffset(width, height, atlasFormat, level) +
                                   (static_cast<size_t>(y / 4) * (levelWidth / 4) + x / 4) * blockBytes;
            const uint8_t* source = texture.GetRawImageData(0) + CalculateMipMapOffset(texture.GetDataWidth(), texture.GetDataHeight(),
                                                                                       texture.GetTextureFormat(), level);
            // Block copying is chosen for DXT1 and DXT5 sources alone, and a single DXT5 source
            // makes the atlas DXT5, so a mismatch here is DXT1 going into DXT5.
            if (texture.GetTextureFormat() == atlasFormat)
                BlitCopyCompressedImage(atlasFormat, source, inWidth, inHeight, destination, levelWidth, levelHeight, false);
            else
                BlitCopyCompressedDXT1ToDXT5(source, inWidth, inHeight, destination, levelWidth, levelHeight);
            const bool more = nodeWidth >= 8 && nodeHeight >= 8;
            x /= 2;
            y /= 2;
            nodeWidth /= 2;
            nodeHeight /= 2;
            inWidth = std::max(inWidth / 2, 4);
            inHeight = std::max(inHeight / 2, 4);
            levelWidth = std::max(levelWidth / 2, 4);
            levelHeight = std::max(levelHeight / 2, 4);
            // A place at x = 8 moves to 4 on level 1 and would be at 2 on level 2, inside a block,
            // so two levels are copied. The further levels keep the zeros written by
            // PackTextureAtlas.
            if (!more || x % 4 != 0 || y % 4 != 0)
                break;
        }
    }
}

// The textures' pixels blitted into their places level by level (scaled
// where a texture was made smaller), cut to the place less the padding.
void BlitIntoAtlas(Texture2D* atlas, int atlasLevels, Texture2D** textures, const std::vector<int>& order, const std::vector<Node*>& nodes,
                   const std::vector<int>& widths, const std::vector<int>& heights, int padding)
{
    Image scratch;
    for (int index : order)
    {
        Texture2D& texture = *textures[index];
        const int levels = std::min(texture.CountDataMipmaps(), atlasLevels);
        int x = static_cast<int>(nodes[index]->x), y = static_cast<int>(nodes[index]->y);
        int w = widths[index], h = heights[index];
        int cw = std::min(w, std::max(1, static_cast<int>(nodes[index]->width) - padding));
        int ch = std::min(h, std::max(1, static_cast<int>(nodes[index]->height) - padding));
        for (int level = 0; level < levels; ++level)
        {
            ImageReference atlasLevel;
            if (atlas->GetWriteImageReference(&atlasLevel, 0, level))
            {
                ImageReference region = atlasLevel.ClipImage(x, y, cw, ch);
                ImageReference input;
                // When the level cannot be viewed directly, the image is extracted into scratch at
                // the size wanted for this level.
                if (!texture.GetImageReferenceInternal(&input, 0, level))
                {
                    scratch.SetImage(w, h, kTexFormatRGBA32, false);
                    texture.ExtractImage(&scratch, 0);
                    input = scratch;
                }
                const bool same = input.GetWidth() == region.GetWidth() && input.GetHeight() == region.GetHeight();
                region.BlitImage(input, same ? ImageReference::BLIT_COPY : ImageReference::BLIT_BILINEAR_SCALE);
            }
            w = std::max(w / 2, 1);
            h = std::max(h / 2, 1);
            x /= 2;
            y /= 2;
            cw /= 2;
            ch /= 2;
            // A region 5 texels wide goes 5, 2, 1 and then 0, so at most three levels are written
            // for it.
            if (cw == 0 || ch == 0)
                break;
        }
    }
}
} // namespace

// Here mode chooses how the atlas is filled: 0 blits pixels, 1 copies DXT1 blocks, 2 copies blocks
// into a DXT5 atlas. Once it falls to 0 nothing raises it again, since copied blocks cannot be
// scaled. The texture pointers must not be null. If the atlas cannot be initialised, false is
// returned with outRects already written.
bool PackTextureAtlas(Texture2D* atlas, int maxAtlasSize, int count, Texture2D** textures, Rectf* outRects, int padding, int textureFlags)
{
    const int maxSize = std::max(maxAtlasSize, 8);
    std::vector<int> widths(count), heights(count);
    int mode = 1;
    bool all16Bit = true;
    bool anyMips = false, allMips = true;
    for (int i = 0; i < count; ++i)
    {
        Texture2D& texture = *textures[i];
        int w = texture.GetDataWidth(), h = texture.GetDataHeight();
        // Each side is halved on its own, so the shape may change: 300 x 50 with a limit of 128
        // becomes 75 x 50.
        while (w > maxSize && w >= 5)
        {
            w /= 2;
            mode = 0;
        }
        while (h > maxSize && h >= 5)
        {
            h /= 2;
            mode = 0;
        }
        widths[i] = w;
        heights[i] = h;
        const TextureFormat format = texture.GetTextureFormat();
        if (format != kTexFormatDXT1 && format != kTexFormatDXT5)
            mode = 0;
        else if (mode == 1 && format == kTexFormatDXT5)
            mode = 2;
        if ((format != kTexFormatARGB4444 && format != kTexFormatRGBA4444) || !texture.HasTextureData())
            all16Bit = false;
        anyMips |= texture.HasMipMap();
        allMips &= texture.HasMipMap();
    }
    // Block copying cannot make the levels some textures lack, whereas UploadTextureAtlas can
    // rebuild them for an uncompressed atlas.
    if (anyMips && !allMips)
        mode = 0;

    // Larger areas go first, so that small textures can fill the gaps left over. The sort moves
    // indices, and widths, heights and nodes stay in the caller's order.
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b)
                     { return static_cast<int64_t>(widths[a]) * heights[a] > static_cast<int64_t>(widths[b]) * heights[b]; });

    int64_t totalArea = 0;
    for (int i = 0; i < count; ++i)
        totalArea += static_cast<int64_t>(widths[i]) * heights[i];
    // Starts near a square: two 64 x 64 textures cover 8192 texels with a root of about 90, so the
    // width is 128 and the height 8192 / 128 = 64. The floor of 1 keeps the division valid when
    // there is no area.
    int width = std::min(AtlasPowerOfTwo(std::max(1, static_cast<int>(std::sqrt(static_cast<double>(totalArea))))), maxSize);
    int height = std::min(AtlasPowerOfTwo(static_cast<int>(std::min<int64_t>(totalArea / width, 1 << 30))), maxSize);

    std::vector<Node*> nodes(count, nullptr);
    Node* root = nullptr;
    int shrinkPasses = 0;
    // Each failed try doubles the shorter side, or the height of a square, up to maxSize: 64 x 64
    // goes to 64 x 128, then 128 x 128. The tree is built anew each time because a failed try
    // leaves it partly filled.
    for (;;)
    {
        delete root;
        root = new Node(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
        bool fits = true;
        for (int index : order)
        {
            nodes[index] =
                root->Insert(static_cast<float>(widths[index]), static_cast<float>(heights[index]), static_cast<float>(padding), mode != 0);
            if (nodes[index] == nullptr)
            {
                fits = false;
                break;
            }
        }
        if (fits)
            break;
        // With both sides at the limit the textures shrink instead, to 3/4 of each side: 100
        // becomes 75, then 56. Scaling rules out block copying, so mode drops to 0 and Insert no
        // longer aligns. The hundredth such pass gives up.
        if (width == maxSize && height == maxSize)
        {
            for (int i = 0; i < count; ++i)
            {
                if (widths[i] >= 5 && heights[i] >= 5)
                {
                    widths[i] = widths[i] * 3 / 4;
                    heights[i] = heights[i] * 3 / 4;
                }
            }
            mode = 0;
            if (++shrinkPasses > 99)
            {
                delete root;
                return false;
            }
        }
        else if (width == maxSize)
            height = std::min(height * 2, maxSize);
        else if (height == maxSize)
            width = std::min(width * 2, maxSize);
        else if (width < height)
            width = std::min(width * 2, maxSize);
        else
            height = std::min(height * 2, maxSize);
    }

    // The rectangles are fractions of the atlas without the padding: a 64 x 64 texture at (64, 0)
    // of a 128 x 128 atlas gives (0.5, 0, 0.5, 0.5).
    for (int i = 0; i < count; ++i)
        outRects[i] = Rectf(nodes[i]->x / width, nodes[i]->y / height, static_cast<float>(widths[i]) / width,
                            static_cast<float>(heights[i]) / height);

    TextureFormat atlasFormat = kTexFormatARGB32;
    if (mode == 1)
        atlasFormat = kTexFormatDXT1;
    else if (mode == 2)
        atlasFormat = kTexFormatDXT5;
    else if (all16Bit && count > 0)
        atlasFormat = gGraphicsCaps.supportsTextureFormat[kTexFormatARGB4444]   ? kTexFormatARGB4444
                      : gGraphicsCaps.supportsTextureFormat[kTexFormatRGBA4444] ? kTexFormatRGBA4444
                                                                                : kTexFormatARGB32;
    const int flags = textureFlags | (anyMips ? Texture2D::kMipmapMask : 0);
    if (!atlas->InitTexture(width, height, atlasFormat, flags, 1, 0))
    {
        ErrorString("Unable to init atlas texture");
        delete root;
        return false;
    }
    atlas->UnshareTextureData();
    const SharedTextureData* atlasData = atlas->GetTextureData();
    // Padding, unused areas and levels that are not filled are left at zero.
    std::memset(atlasData->GetData(), 0, atlasData->GetStorageSize());
    const int atlasLevels = atlas->CountDataMipmaps();

    if (mode != 0)
        CopyBlocksIntoAtlas(atlasData, atlasFormat, width, height, atlasLevels, textures, order, nodes);
    else
        BlitIntoAtlas(atlas, atlasLevels, textures, order, nodes, widths, heights, padding);
    delete root;
    return true;
}

// The smaller levels are rebuilt from the packed pixels when the format is uncompressed; a
// compressed atlas keeps the levels copied from its sources. The flags are set before
// AwakeFromLoad, so they are in place when it runs.
void UploadTextureAtlas(Texture2D& atlas, bool markNoLongerReadable)
{
    if (!IsCompressedTextureFormat(atlas.GetTextureFormat()))
        atlas.RebuildMipMap();
    if (markNoLongerReadable)
    {
        atlas.SetIsReadable(false);
        atlas.SetIsUnreloadable(false);
    }
    atlas.AwakeFromLoad(kDefaultAwakeFromLoad);
}

// Each distinct texture is packed once. For textures A, null, A, B the indices are 0, -1, 0, 1:
// both A entries get the same rectangle and the null entry an empty one. If all entries are null,
// packing is skipped, but the upload still follows when asked for.
bool PackTextureAtlasSimple(Texture2D* atlas, int maxAtlasSize, int count, Texture2D** textures, Rectf* outRects, int padding, bool upload,
                            bool markNoLongerReadable)
{
    const int maxSize = std::min(maxAtlasSize, gGraphicsCaps.maxTextureSize);
    std::vector<Texture2D*> distinct;
    std::vector<int> indexOf(count, -1);
    for (int i = 0; i < count; ++i)
    {
        if (textures[i] == nullptr)
        {
            outRects[i] = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
            continue;
        }
        auto found = std::find(distinct.begin(), distinct.end(), textures[i]);
        indexOf[i] = static_cast<int>(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(textures[i]);
    }
    if (!distinct.empty())
    {
        std::vector<Rectf> rects(distinct.size());
        if (!PackTextureAtlas(atlas, maxSize, static_cast<int>(distinct.size()), distinct.data(), rects.data(), padding, 0))
            return false;
        for (int i = 0; i < count; ++i)
        {
            if (indexOf[i] >= 0)
                outRects[i] = rects[indexOf[i]];
        }
    }
    if (upload)
        UploadTextureAtlas(*atlas, markNoLongerReadable);
    return true;
}

// Takes the sizes in the given order and puts each into the first atlas with room, opening a new
// one when none has. An entry of sizes may be changed, so the caller must read it back. A
// cancelled call returns false with outAtlasCount at 0 and the other outputs partly filled.
bool PackAtlases(dynamic_array<Vector2f>& sizes, int atlasWidth, int atlasHeight, float padding, dynamic_array<Vector2f>& outOffsets,
                 dynamic_array<int>& outAtlasIndices, int& outAtlasCount, const std::atomic<bool>* cancel)
{
    outAtlasCount = 0;
    // The negated comparison also turns away a padding that is not a number.
    if (!(padding >= 0.0f) || !std::isfinite(padding) || atlasWidth < 0 || atlasHeight < 0)
        return false;
    // A size that is not a finite non-negative number would split a node
    // into a copy of itself for ever.
    for (const Vector2f& size : sizes)
    {
        if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x < 0.0f || size.y < 0.0f)
            return false;
    }
    outOffsets.resize_uninitialized(sizes.size());
    outAtlasIndices.resize_uninitialized(sizes.size());
    if (sizes.empty())
        return true;

    std::vector<Node*> atlases;
    auto freeAll = [&atlases]()
    {
        for (Node* node : atlases)
            delete node;
        atlases.clear();
    };
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        Vector2f& size = sizes[i];
        Node* placed = nullptr;
        int atlasIndex = -1;
        for (size_t a = 0; a < atlases.size() && placed == nullptr; ++a)
        {
            if (cancel != nullptr && cancel->load())
            {
                freeAll();
                return false;
            }
            placed = atlases[a]->Insert(size.x, size.y, padding, false);
            atlasIndex = static_cast<int>(a);
        }
        if (placed == nullptr)
        {
            if (cancel != nullptr && cancel->load())
            {
                freeAll();
                return false;
            }
            atlases.push_back(new Node(0.0f, 0.0f, static_cast<float>(atlasWidth), static_cast<float>(atlasHeight)));
            atlasIndex = static_cast<int>(atlases.size()) - 1;
            placed = atlases.back()->Insert(size.x, size.y, padding, false);
            if (placed == nullptr)
            {
                // A size that does not fit an empty atlas is rescaled with its aspect kept and
                // placed without padding: 512 x 256 in a 256 x 256 atlas becomes 256 x 128.
                // Comparing products avoids dividing by a zero height, and the first branch can be
                // taken only with w above zero.
                const float w = size.x, h = size.y;
                if (static_cast<float>(atlasHeight) * w > static_cast<float>(atlasWidth) * h)
                    size = Vector2f(static_cast<float>(atlasWidth), h * atlasWidth / w);
                else
                    size = Vector2f(h > 0.0f ? w * atlasHeight / h : 0.0f, static_cast<float>(atlasHeight));
                placed = atlases.back()->Insert(size.x, size.y, 0.0f, false);
            }
        }
        outOffsets[i] = placed != nullptr ? Vector2f(placed->x, placed->y) : Vector2f(0.0f, 0.0f);
        outAtlasIndices[i] = atlasIndex;
    }
    outAtlasCount = static_cast<int>(atlases.size());
    freeAll();
    return true;
}
